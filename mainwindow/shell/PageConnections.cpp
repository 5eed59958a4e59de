// The pages' controls joined to their handlers: every handler is a user's action.
#include "mainwindow/shell/PageConnections.h"

namespace shell {

void ConnectDataView(dataview::DataViewPage& page, library::LibraryPage& libraryPage,
                     dataview::DataView& view, QObject* context, UserActions& actions) {
    UserActions* act = &actions;
    dataview::DataView* v = &view;
    for (int i = 0; i < page.optBrowse.count(); ++i)
        QObject::connect(page.optBrowse[i], &QRadioButton::toggled, context, [act, v, i](bool on) {
            if (on) act->run([v, i] { v->optBrowse_Click(i); });
        });
    QObject::connect(page.chkEvent, &QCheckBox::toggled, context,
                     [act, v] { act->run([v] { v->chkEvent_Click(); }); });
    QObject::connect(page.chkOutline, &QCheckBox::toggled, context,
                     [act, v] { act->run([v] { v->chkOutline_Click(); }); });
    for (int i = 0; i < page.chkBrowse.count(); ++i)
        QObject::connect(page.chkBrowse[i], &QCheckBox::toggled, context,
                         [act, v, i] { act->run([v, i] { v->chkBrowse_Click(i); }); });
    QObject::connect(page.cmbBrowse, &QComboBox::currentIndexChanged, context,
                     [act, v] { act->run([v] { v->cmbBrowse_Click(); }); });
    page.cmdBrowse.onClicked(context,
                             [act, v](int i) { act->run([v, i] { v->cmdBrowse_Click(i); }); });
    QObject::connect(page.zvdGraph, &graph::uclZvdGraph::MouseDown, context,
                     [act, v](int b, int s, float x, float y) {
                         act->run([=] { v->zvdGraph_MouseDown(b, s, x, y); });
                     });
    QObject::connect(page.zvdGraph, &graph::uclZvdGraph::MouseMove, context,
                     [act, v](int b, int s, float x, float y) {
                         act->run([=] { v->zvdGraph_MouseMove(b, s, x, y); });
                     });
    QObject::connect(page.vfgBrowse, &platform::FlexGrid::mousePressed, context,
                     [act, v] { act->run([v] { v->vfgBrowse_MouseDown(); }); });
    QObject::connect(page.vfgBrowse, &platform::FlexGrid::mouseMoved, context,
                     [act, v] { act->run([v] { v->vfgBrowse_MouseMove(); }); });
    for (int i = 0; i < libraryPage.chkLog.count(); ++i)
        QObject::connect(libraryPage.chkLog[i], &QCheckBox::toggled, context,
                         [act, v, i] { act->run([v, i] { v->chkLog_Click(i); }); });
}

void ConnectLibrary(library::LibraryPage& page, library::LogLibrary& lib, QObject* context,
                    UserActions& actions) {
    UserActions* act = &actions;
    library::LogLibrary* l = &lib;
    platform::KeyedTree* tree = page.tvwLog;
    platform::KeyedList* list = page.lvwLog;
    QObject::connect(tree, &platform::KeyedTree::MouseDown, context,
                     [act, l](int b, int s, const QPoint& p) {
                         act->run([=] { l->tvwLog_MouseDown(b, s, p); });
                     });
    QObject::connect(
        tree, &platform::KeyedTree::NodeClick, context,
        [act, l](QTreeWidgetItem* node) { act->run([=] { l->tvwLog_NodeClick(node); }); });
    QObject::connect(list, &platform::KeyedList::MouseDown, context,
                     [act, l](int b, int s, const QPoint& p) {
                         act->run([=] { l->lvwLog_MouseDown(b, s, p); });
                     });
    QObject::connect(
        list, &platform::KeyedList::ItemClick, context,
        [act, l](QTreeWidgetItem* item) { act->run([=] { l->lvwLog_ItemClick(item); }); });
    QObject::connect(list, &platform::KeyedList::DblClick, context,
                     [act, l] { act->run([l] { l->lvwLog_DblClick(); }); });
    QObject::connect(list, &platform::KeyedList::ColumnClick, context,
                     [act, l](int column) { act->run([=] { l->lvwLog_ColumnClick(column); }); });
    QObject::connect(page.cmdDetail, &QAbstractButton::clicked, context,
                     [act, l] { act->run([l] { l->cmdDetail_Click(); }); });
    QObject::connect(page.cmdLogInst, &QAbstractButton::clicked, context,
                     [act, l] { act->run([l] { l->cmdLogInst_Click(); }); });
    QObject::connect(page.mnuDelete, &QAction::triggered, context,
                     [act, l] { act->run([l] { l->mnuDelete_Click(); }); });
}

void ConnectLastCalibration(library::LastCalibrationPage& page, library::CalibrationList& cal,
                            QObject* context, UserActions& actions) {
    UserActions* act = &actions;
    library::CalibrationList* c = &cal;
    for (int i = 0; i < page.optHistory.count(); ++i)
        QObject::connect(page.optHistory[i], &QRadioButton::toggled, context, [act, c, i](bool on) {
            if (on) act->run([c, i] { c->optHistory_Click(i); });
        });
    QObject::connect(
        page.vfgHistory, &platform::FlexGrid::mousePressed, context,
        [act, c](Qt::MouseButton button, int row, int) {
            act->run([=] { c->vfgHistory_MouseDown(platform::ButtonOf(button), row); });
        });
    QObject::connect(page.vfgHistory, &platform::FlexGrid::RowColChange, context,
                     [act, c] { act->run([c] { c->vfgHistory_RowColChange(); }); });
    QObject::connect(page.mnuHistDel, &QAction::triggered, context,
                     [act, c] { act->run([c] { c->mnuHistDel_Click(); }); });
    QObject::connect(page.cmdLastCal, &QAbstractButton::clicked, context,
                     [act, c] { act->run([c] { c->cmdLastCal_Click(); }); });
}

}  // namespace shell
