#pragma once

#include <QObject>
#include <QString>
#include <functional>

#include "mainwindow/common/Controls.h"
#include "mainwindow/common/MenuPages.h"
#include "mainwindow/dataview/DataView.h"
#include "mainwindow/dataview/DataViewPage.h"
#include "mainwindow/download/DownloadCommands.h"
#include "mainwindow/download/DownloadPage.h"
#include "mainwindow/library/CalibrationList.h"
#include "mainwindow/library/LibraryPage.h"
#include "mainwindow/library/LogLibrary.h"
#include "mainwindow/settings/CalibrationView.h"
#include "mainwindow/settings/SetPage.h"
#include "mainwindow/settings/SettingsCommands.h"
#include "mainwindow/shell/UserActions.h"
#include "platform/gui/InputGate.h"

namespace shell {

// The controls of the pages and the menu joined to their handlers, each run as a user's action
// (UserActions), named as the user knows it. The controls that start commands are guarded
// (platform::InputGate): while a command runs, the user's clicks and keys on them are refused
// and never reach them. `context` ends the connections.
struct UserCommands {
    UserActions& actions;
    platform::InputGate& gate;
};

// The handlers run when a value changes, whether the user or the program's code changed it, as
// the page expects. The Data page's grouping boxes fill the data view's tree; `library` is the
// menu button whose caption names what they do.
void ConnectDataView(dataview::DataViewPage& page, library::LibraryPage& libraryPage,
                     dataview::DataView& view, QObject* context, UserCommands commands,
                     const QAbstractButton* library);
// `namedBy`: the menu button whose caption names the page's commands to the user, but for its
// buttons and menu items, named by their own captions.
void ConnectLibrary(library::LibraryPage& page, library::LogLibrary& lib, QObject* context,
                    UserCommands commands, const QAbstractButton* namedBy);
void ConnectLastCalibration(library::LastCalibrationPage& page, library::CalibrationList& cal,
                            QObject* context, UserCommands commands,
                            const QAbstractButton* namedBy);
// The menu buttons: `click` switches to a page, or closes the window.
void ConnectMenu(mainwindow::ControlArray<platform::CommandButton>& cmdInst,
                 const std::function<void(int)>& click, QObject* context, UserCommands commands);
// The Download page's commands, its automatic-mode boxes and the record file's suffix.
void ConnectDownloadPage(download::DownloadPage& page, download::DownloadCommands& commands,
                         QObject* context, UserCommands user);
// The Set page's commands, its display buttons and the calibration view's.
void ConnectSetPage(settings::SetPage& page, settings::SettingsCommands& commands,
                    settings::CalibrationView& calibration, QObject* context, UserCommands user,
                    const QAbstractButton* namedBy);

}  // namespace shell
