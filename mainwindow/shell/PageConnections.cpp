// The pages' controls joined to their handlers: every handler is a user's action, every control
// that starts a command is guarded.
#include "mainwindow/shell/PageConnections.h"

#include "mainwindow/shell/Captions.h"

namespace shell {

namespace {

using Guarded = platform::InputGate::Guarded;

// A page's handlers run as the user's actions, named as the page's command.
struct Act {
    // The UserActions every handler runs through; copies of an Act share it.
    UserActions* actions;
    const QWidget* namedBy;  // the control whose caption names the page's commands
    // The page's name is read from namedBy's caption each time a handler fires, not when the
    // connection is made, so a changed caption is used.
    void operator()(const std::function<void()>& handler) const {
        actions->run(handler, CaptionOf(namedBy));
    }
    // For buttons and menu items that name their command by their own caption, as the caller reads
    // it.
    void named(const QString& own, const std::function<void()>& handler) const {
        actions->run(handler, own);
    }
};

// Guards each control of an array, so a whole group is refused together while a command runs.
template <class T>
void guardEach(platform::InputGate& gate, mainwindow::ControlArray<T>& controls) {
    for (T* control : controls)
        gate.guard(control);
}

}  // namespace

void ConnectDataView(dataview::DataViewPage& page, library::LibraryPage& libraryPage,
                     dataview::DataView& view, QObject* context, UserCommands commands,
                     const QAbstractButton* library) {
    // What the data view does, as the user knows it: the Data page's "View Data".
    const Act act{&commands.actions, libraryPage.cmdDetail};
    dataview::DataView* v = &view;
    // A radio group emits toggled twice per choice. Going from option 0 to 1 gives toggled(false)
    // on 0 and toggled(true) on 1; the `on` test runs only option 1's handler, once.
    for (int i = 0; i < page.optBrowse.count(); ++i)
        QObject::connect(page.optBrowse[i], &QRadioButton::toggled, context, [act, v, i](bool on) {
            if (on) act([v, i] { v->optBrowse_Click(i); });
        });
    // toggled fires on both check and uncheck, and also when the program's code sets the box, so
    // the handler runs on every change of value.
    QObject::connect(page.chkEvent, &QCheckBox::toggled, context,
                     [act, v] { act([v] { v->chkEvent_Click(); }); });
    QObject::connect(page.chkOutline, &QCheckBox::toggled, context,
                     [act, v] { act([v] { v->chkOutline_Click(); }); });
    for (int i = 0; i < page.chkBrowse.count(); ++i)
        QObject::connect(page.chkBrowse[i], &QCheckBox::toggled, context,
                         [act, v, i] { act([v, i] { v->chkBrowse_Click(i); }); });
    QObject::connect(page.cmbBrowse, &QComboBox::currentIndexChanged, context,
                     [act, v] { act([v] { v->cmbBrowse_Click(); }); });
    // The index comes from the button array, and the caption is read from that button when it is
    // clicked. page is captured by reference, so it must outlive these connections until `context`
    // ends them.
    page.cmdBrowse.onClicked(context, [act, v, &page](int i) {
        act.named(CaptionOf(page.cmdBrowse[i]), [v, i] { v->cmdBrowse_Click(i); });
    });
    QObject::connect(page.zvdGraph, &graph::uclZvdGraph::MouseDown, context,
                     [act, v](int b, int s, float x, float y) {
                         // The mouse arguments are copied into the action, so it keeps them
                         // however late it runs.
                         act([=] { v->zvdGraph_MouseDown(b, s, x, y); });
                     });
    QObject::connect(page.zvdGraph, &graph::uclZvdGraph::MouseMove, context,
                     [act, v](int b, int s, float x, float y) {
                         act([=] { v->zvdGraph_MouseMove(b, s, x, y); });
                     });
    QObject::connect(page.vfgBrowse, &platform::FlexGrid::mousePressed, context,
                     [act, v] { act([v] { v->vfgBrowse_MouseDown(); }); });
    QObject::connect(page.vfgBrowse, &platform::FlexGrid::mouseMoved, context,
                     [act, v] { act([v] { v->vfgBrowse_MouseMove(); }); });
    // The grouping boxes build the Data page's tree again.
    const Act grouping{&commands.actions, library};
    for (int i = 0; i < libraryPage.chkLog.count(); ++i)
        QObject::connect(libraryPage.chkLog[i], &QCheckBox::toggled, context,
                         [grouping, v, i] { grouping([v, i] { v->chkLog_Click(i); }); });

    platform::InputGate& gate = commands.gate;
    guardEach(gate, page.optBrowse);
    gate.guard(page.chkEvent);
    gate.guard(page.chkOutline);
    guardEach(gate, page.chkBrowse);
    gate.guard(page.cmbBrowse);
    guardEach(gate, page.cmdBrowse);
    // A press on the graph or the table may open the trend of an event; the pointer's moves,
    // the keys that move the graph's cursor or the table's cell, only show.
    gate.guard(page.zvdGraph, Guarded::Clicks);
    gate.guard(page.vfgBrowse, Guarded::Clicks);
    // The library page's grouping boxes are guarded here along with the data view's controls,
    // since their handlers are joined here.
    guardEach(gate, libraryPage.chkLog);
}

void ConnectLibrary(library::LibraryPage& page, library::LogLibrary& lib, QObject* context,
                    UserCommands commands, const QAbstractButton* namedBy) {
    // The tree's and list's handlers go by namedBy's caption; the two buttons and the delete item
    // use their own.
    const Act act{&commands.actions, namedBy};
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
    // The caption is read at click time through the page reference, so the page must outlive the
    // connection.
    QObject::connect(page.cmdDetail, &QAbstractButton::clicked, context, [act, l, &page] {
        act.named(CaptionOf(page.cmdDetail), [l] { l->cmdDetail_Click(); });
    });
    QObject::connect(page.cmdLogInst, &QAbstractButton::clicked, context, [act, l, &page] {
        act.named(CaptionOf(page.cmdLogInst), [l] { l->cmdLogInst_Click(); });
    });
    QObject::connect(page.mnuDelete, &QAction::triggered, context, [act, l, &page] {
        act.named(CaptionOf(page.mnuDelete), [l] { l->mnuDelete_Click(); });
    });

    platform::InputGate& gate = commands.gate;
    // The tree and the list are guarded whole, with no Clicks restriction, so their clicks and
    // keys are both refused while a command runs.
    gate.guard(tree);
    gate.guard(list);
    gate.guard(page.cmdDetail);
    gate.guard(page.cmdLogInst);
}

void ConnectLastCalibration(library::LastCalibrationPage& page, library::CalibrationList& cal,
                            QObject* context, UserCommands commands,
                            const QAbstractButton* namedBy) {
    const Act act{&commands.actions, namedBy};
    library::CalibrationList* c = &cal;
    for (int i = 0; i < page.optHistory.count(); ++i)
        QObject::connect(page.optHistory[i], &QRadioButton::toggled, context, [act, c, i](bool on) {
            if (on) act([c, i] { c->optHistory_Click(i); });
        });
    QObject::connect(page.vfgHistory, &platform::FlexGrid::mousePressed, context,
                     [act, c](Qt::MouseButton button, int row, int) {
                         act([=] { c->vfgHistory_MouseDown(platform::ButtonOf(button), row); });
                     });
    // Runs on every change of the current row or column, with no arguments; the handler reads the
    // grid itself.
    QObject::connect(page.vfgHistory, &platform::FlexGrid::RowColChange, context,
                     [act, c] { act([c] { c->vfgHistory_RowColChange(); }); });
    QObject::connect(page.mnuHistDel, &QAction::triggered, context, [act, c, &page] {
        act.named(CaptionOf(page.mnuHistDel), [c] { c->mnuHistDel_Click(); });
    });
    QObject::connect(page.cmdLastCal, &QAbstractButton::clicked, context, [act, c, &page] {
        act.named(CaptionOf(page.cmdLastCal), [c] { c->cmdLastCal_Click(); });
    });

    platform::InputGate& gate = commands.gate;
    // The radio buttons are guarded one by one, as each is its own control.
    guardEach(gate, page.optHistory);
    gate.guard(page.vfgHistory);
    gate.guard(page.cmdLastCal);
}

void ConnectMenu(mainwindow::ControlArray<platform::CommandButton>& cmdInst,
                 const std::function<void(int)>& click, QObject* context, UserCommands commands) {
    namespace Button = mainwindow::MenuButton;
    UserActions& actions = commands.actions;
    for (int i = 0; i < cmdInst.count(); ++i) {
        QPushButton* button = cmdInst[i];
        // actions is captured by reference, so the UserActions must outlive the connection. Each
        // click is named by the pressed button's own caption, read when it is clicked.
        QObject::connect(button, &QAbstractButton::clicked, context, [&actions, click, button, i] {
            // The index is handed to click unchanged, so it must match the MenuButton numbering
            // that click expects.
            actions.run([click, i] { click(i); }, CaptionOf(button));
        });
        // A page that only shows what the window holds may be switched to while a command
        // runs; the Data and Last Calibration pages read the database as they show; Exit asks
        // its own question, and the window refuses to close while a command runs.
        if (i == Button::Data || i == Button::LastCalibration) commands.gate.guard(button);
    }
}

void ConnectDownloadPage(download::DownloadPage& page, download::DownloadCommands& commands,
                         QObject* context, UserCommands user) {
    download::DownloadCommands* c = &commands;
    UserActions& actions = user.actions;
    for (int i = 0; i < page.cmdDown.count(); ++i) {
        QPushButton* button = page.cmdDown[i];
        // Each command button runs its own index through cmdDown_Click and is named by its own
        // caption.
        QObject::connect(button, &QAbstractButton::clicked, context, [&actions, c, button, i] {
            actions.run([c, i] { c->cmdDown_Click(i); }, CaptionOf(button));
        });
    }
    for (int i = 0; i < page.chkAutoLoad.count(); ++i) {
        QCheckBox* box = page.chkAutoLoad[i];
        // clicked, unlike toggled, is emitted only when the box is activated, not by setChecked
        // from code. So a mode set by the program never runs this handler.
        QObject::connect(box, &QCheckBox::clicked, context, [&actions, c, box, i] {
            actions.run([c, i] { c->chkAutoLoad_Click(i); }, CaptionOf(box));
        });
    }
    // Every command button and every automatic-mode box is refused while a command runs.
    guardEach(user.gate, page.cmdDown);
    guardEach(user.gate, page.chkAutoLoad);
    // The suffix is what a command that records the settings writes under: it stays as the
    // command was given it.
    user.gate.guard(page.txtSuffix);
}

void ConnectSetPage(settings::SetPage& page, settings::SettingsCommands& commands,
                    settings::CalibrationView& calibration, QObject* context, UserCommands user,
                    const QAbstractButton* namedBy) {
    settings::SettingsCommands* s = &commands;
    settings::CalibrationView* cal = &calibration;
    UserActions& actions = user.actions;
    // `each` and its connections are made during this call, so the by-reference captures of
    // context, user and namedBy end with it. The connected lambda keeps only a reference to the
    // UserActions, plus copies of the rest.
    const auto each = [&](auto& buttons, const std::function<void(int)>& click, bool ownName) {
        for (int i = 0; i < buttons.count(); ++i) {
            QAbstractButton* button = buttons[i];
            QObject::connect(button, &QAbstractButton::clicked, context,
                             [&actions, click, button, i, ownName, namedBy] {
                                 // ownName picks the button's own caption; otherwise namedBy's
                                 // caption names the action.
                                 actions.run([click, i] { click(i); },
                                             CaptionOf(ownName ? button : namedBy));
                             });
            // Each button is guarded in the same pass that connects it, so no connected button is
            // left unguarded.
            user.gate.guard(button);
        }
    };
    each(
        page.cmdOption, [s](int i) { s->cmdOption_Click(i); }, true);
    // The display buttons show a font or a colour as their caption: they go by the page's name.
    each(
        page.cmdOptionDisp, [s](int i) { s->cmdOptionDisp_Click(i); }, false);
    // The calibration view's buttons go to the CalibrationView object, not to SettingsCommands,
    // each named by its own caption.
    each(
        page.cmdCal, [cal](int i) { cal->cmdCal_Click(i); }, true);
}

}  // namespace shell
