// The pages' controls joined to their handlers: every handler is a user's action.
#include "mainwindow/shell/PageConnections.h"

#include "mainwindow/shell/Captions.h"
#include "mainwindow/shell/CommandRefusal.h"

namespace shell {

namespace {

// A page's handlers run as the user's actions, named as the page's command.
struct Act {
    UserActions* actions;
    const QAbstractButton* namedBy;  // the button whose caption names the page's commands
    void operator()(const std::function<void()>& handler) const {
        actions->run(handler, UserActions::Kind::Command, CaptionOf(namedBy));
    }
    void named(const QString& own, const std::function<void()>& handler) const {
        actions->run(handler, UserActions::Kind::Command, own);
    }
    // Shows what is there, starts no work.
    void view(const std::function<void()>& handler) const {
        actions->run(handler, UserActions::Kind::View, CaptionOf(namedBy));
    }
};

}  // namespace

void ConnectDataView(dataview::DataViewPage& page, library::LibraryPage& libraryPage,
                     dataview::DataView& view, QObject* context, UserActions& actions) {
    // What the data view does, as the user knows it: the Data page's "View Data".
    const Act act{&actions, libraryPage.cmdDetail};
    dataview::DataView* v = &view;
    for (int i = 0; i < page.optBrowse.count(); ++i)
        QObject::connect(page.optBrowse[i], &QRadioButton::toggled, context, [act, v, i](bool on) {
            if (on) act([v, i] { v->optBrowse_Click(i); });
        });
    QObject::connect(page.chkEvent, &QCheckBox::toggled, context,
                     [act, v] { act([v] { v->chkEvent_Click(); }); });
    QObject::connect(page.chkOutline, &QCheckBox::toggled, context,
                     [act, v] { act([v] { v->chkOutline_Click(); }); });
    for (int i = 0; i < page.chkBrowse.count(); ++i)
        QObject::connect(page.chkBrowse[i], &QCheckBox::toggled, context,
                         [act, v, i] { act([v, i] { v->chkBrowse_Click(i); }); });
    QObject::connect(page.cmbBrowse, &QComboBox::currentIndexChanged, context,
                     [act, v] { act([v] { v->cmbBrowse_Click(); }); });
    page.cmdBrowse.onClicked(context, [act, v, &page](int i) {
        act.named(CaptionOf(page.cmdBrowse[i]), [v, i] { v->cmdBrowse_Click(i); });
    });
    QObject::connect(page.zvdGraph, &graph::uclZvdGraph::MouseDown, context,
                     [act, v](int b, int s, float x, float y) {
                         act([=] { v->zvdGraph_MouseDown(b, s, x, y); });
                     });
    QObject::connect(page.zvdGraph, &graph::uclZvdGraph::MouseMove, context,
                     [act, v](int b, int s, float x, float y) {
                         act.view([=] { v->zvdGraph_MouseMove(b, s, x, y); });
                     });
    QObject::connect(page.vfgBrowse, &platform::FlexGrid::mousePressed, context,
                     [act, v] { act([v] { v->vfgBrowse_MouseDown(); }); });
    QObject::connect(page.vfgBrowse, &platform::FlexGrid::mouseMoved, context,
                     [act, v] { act.view([v] { v->vfgBrowse_MouseMove(); }); });
    for (int i = 0; i < libraryPage.chkLog.count(); ++i)
        QObject::connect(libraryPage.chkLog[i], &QCheckBox::toggled, context,
                         [act, v, i] { act([v, i] { v->chkLog_Click(i); }); });
}

void ConnectLibrary(library::LibraryPage& page, library::LogLibrary& lib, QObject* context,
                    UserActions& actions, const QAbstractButton* namedBy) {
    const Act act{&actions, namedBy};
    library::LogLibrary* l = &lib;
    platform::KeyedTree* tree = page.tvwLog;
    platform::KeyedList* list = page.lvwLog;
    QObject::connect(
        tree, &platform::KeyedTree::MouseDown, context,
        [act, l](int b, int s, const QPoint& p) { act([=] { l->tvwLog_MouseDown(b, s, p); }); });
    QObject::connect(tree, &platform::KeyedTree::NodeClick, context,
                     [act, l](QTreeWidgetItem* node) { act([=] { l->tvwLog_NodeClick(node); }); });
    QObject::connect(
        list, &platform::KeyedList::MouseDown, context,
        [act, l](int b, int s, const QPoint& p) { act([=] { l->lvwLog_MouseDown(b, s, p); }); });
    QObject::connect(list, &platform::KeyedList::ItemClick, context,
                     [act, l](QTreeWidgetItem* item) { act([=] { l->lvwLog_ItemClick(item); }); });
    QObject::connect(list, &platform::KeyedList::DblClick, context,
                     [act, l] { act([l] { l->lvwLog_DblClick(); }); });
    QObject::connect(list, &platform::KeyedList::ColumnClick, context,
                     [act, l](int column) { act([=] { l->lvwLog_ColumnClick(column); }); });
    QObject::connect(page.cmdDetail, &QAbstractButton::clicked, context,
                     [act, l] { act([l] { l->cmdDetail_Click(); }); });
    QObject::connect(page.cmdLogInst, &QAbstractButton::clicked, context,
                     [act, l] { act([l] { l->cmdLogInst_Click(); }); });
    QObject::connect(page.mnuDelete, &QAction::triggered, context,
                     [act, l] { act([l] { l->mnuDelete_Click(); }); });
}

void ConnectLastCalibration(library::LastCalibrationPage& page, library::CalibrationList& cal,
                            QObject* context, UserActions& actions,
                            const QAbstractButton* namedBy) {
    const Act act{&actions, namedBy};
    library::CalibrationList* c = &cal;
    for (int i = 0; i < page.optHistory.count(); ++i)
        QObject::connect(page.optHistory[i], &QRadioButton::toggled, context, [act, c, i](bool on) {
            if (on) act([c, i] { c->optHistory_Click(i); });
        });
    QObject::connect(page.vfgHistory, &platform::FlexGrid::mousePressed, context,
                     [act, c](Qt::MouseButton button, int row, int) {
                         act([=] { c->vfgHistory_MouseDown(platform::ButtonOf(button), row); });
                     });
    QObject::connect(page.vfgHistory, &platform::FlexGrid::RowColChange, context,
                     [act, c] { act([c] { c->vfgHistory_RowColChange(); }); });
    QObject::connect(page.mnuHistDel, &QAction::triggered, context,
                     [act, c] { act([c] { c->mnuHistDel_Click(); }); });
    QObject::connect(page.cmdLastCal, &QAbstractButton::clicked, context,
                     [act, c] { act([c] { c->cmdLastCal_Click(); }); });
}

void ConnectMenu(mainwindow::ControlArray<platform::CommandButton>& cmdInst,
                 const std::function<void(int)>& click, QObject* context, UserActions& actions) {
    namespace Button = mainwindow::MenuButton;
    for (int i = 0; i < cmdInst.count(); ++i) {
        // A page that only shows what the window holds may be switched to while a command
        // runs; the Data and Last Calibration pages read the database as they show; Exit asks
        // its own question, and the window refuses to close while a command runs.
        const bool view = i != Button::Data && i != Button::LastCalibration;
        QPushButton* button = cmdInst[i];
        QObject::connect(
            button, &QAbstractButton::clicked, context, [&actions, click, view, button, i] {
                actions.run([click, i] { click(i); },
                            view ? UserActions::Kind::View : UserActions::Kind::Command,
                            CaptionOf(button));
            });
    }
}

void ConnectDownloadPage(download::DownloadPage& page, download::DownloadCommands& commands,
                         QObject* context, UserActions& actions) {
    download::DownloadCommands* c = &commands;
    for (int i = 0; i < page.cmdDown.count(); ++i) {
        QPushButton* button = page.cmdDown[i];
        QObject::connect(button, &QAbstractButton::clicked, context, [&actions, c, button, i] {
            actions.run([c, i] { c->cmdDown_Click(i); }, UserActions::Kind::Command,
                        CaptionOf(button));
        });
    }
    for (int i = 0; i < page.chkAutoLoad.count(); ++i) {
        QCheckBox* box = page.chkAutoLoad[i];
        QObject::connect(box, &QCheckBox::clicked, context, [&actions, c, box, i] {
            actions.run([c, i] { c->chkAutoLoad_Click(i); }, UserActions::Kind::Command,
                        CaptionOf(box));
        });
    }
}

void ConnectSetPage(settings::SetPage& page, settings::SettingsCommands& commands,
                    settings::CalibrationView& calibration, QObject* context, UserActions& actions,
                    const QAbstractButton* namedBy) {
    settings::SettingsCommands* s = &commands;
    settings::CalibrationView* cal = &calibration;
    const auto each = [&](auto& buttons, const std::function<void(int)>& click, bool ownName) {
        for (int i = 0; i < buttons.count(); ++i) {
            QAbstractButton* button = buttons[i];
            QObject::connect(button, &QAbstractButton::clicked, context,
                             [&actions, click, button, i, ownName, namedBy] {
                                 actions.run([click, i] { click(i); }, UserActions::Kind::Command,
                                             CaptionOf(ownName ? button : namedBy));
                             });
        }
    };
    each(
        page.cmdOption, [s](int i) { s->cmdOption_Click(i); }, true);
    // The display buttons show a font or a colour as their caption: they go by the page's name.
    each(
        page.cmdOptionDisp, [s](int i) { s->cmdOptionDisp_Click(i); }, false);
    each(
        page.cmdCal, [cal](int i) { cal->cmdCal_Click(i); }, true);
}

}  // namespace shell
