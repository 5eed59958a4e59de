#pragma once

#include <QObject>

#include "mainwindow/dataview/DataView.h"
#include "mainwindow/dataview/DataViewPage.h"
#include "mainwindow/library/CalibrationList.h"
#include "mainwindow/library/LibraryPage.h"
#include "mainwindow/library/LogLibrary.h"
#include "mainwindow/shell/UserActions.h"

namespace shell {

// The controls of the data view, the Data page's library and the Last Calibration page joined
// to their handlers, each run as a user's action. `context` ends the connections.

// The handlers run when a value changes, whether the user or the program's code changed it, as
// the page expects. The Data page's grouping boxes fill the data view's tree.
void ConnectDataView(dataview::DataViewPage& page, library::LibraryPage& libraryPage,
                     dataview::DataView& view, QObject* context, UserActions& actions);
void ConnectLibrary(library::LibraryPage& page, library::LogLibrary& lib, QObject* context,
                    UserActions& actions);
void ConnectLastCalibration(library::LastCalibrationPage& page, library::CalibrationList& cal,
                            QObject* context, UserActions& actions);

}  // namespace shell
