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

namespace shell {

// The controls of the pages and the menu joined to their handlers, each run as a user's action
// (UserActions), named as the user knows it, and told whether it starts work. `context` ends
// the connections.

// The handlers run when a value changes, whether the user or the program's code changed it, as
// the page expects. The Data page's grouping boxes fill the data view's tree.
void ConnectDataView(dataview::DataViewPage& page, library::LibraryPage& libraryPage,
                     dataview::DataView& view, QObject* context, UserActions& actions);
// `namedBy`: the menu button whose caption names the page's commands to the user.
void ConnectLibrary(library::LibraryPage& page, library::LogLibrary& lib, QObject* context,
                    UserActions& actions, const QAbstractButton* namedBy);
void ConnectLastCalibration(library::LastCalibrationPage& page, library::CalibrationList& cal,
                            QObject* context, UserActions& actions, const QAbstractButton* namedBy);
// The menu buttons: `click` switches to a page, or closes the window.
void ConnectMenu(mainwindow::ControlArray<platform::CommandButton>& cmdInst,
                 const std::function<void(int)>& click, QObject* context, UserActions& actions);
// The Download page's commands and its automatic-mode boxes.
void ConnectDownloadPage(download::DownloadPage& page, download::DownloadCommands& commands,
                         QObject* context, UserActions& actions);
// The Set page's commands, its display buttons and the calibration view's.
void ConnectSetPage(settings::SetPage& page, settings::SettingsCommands& commands,
                    settings::CalibrationView& calibration, QObject* context, UserActions& actions,
                    const QAbstractButton* namedBy);

}  // namespace shell
