#pragma once

// What the Data page's library is wired to: its page, the window's pages and state, the dialogs,
// the data view it opens a download in, and the rest of the window.

#include <QGroupBox>
#include <functional>

#include "core/ClsInstrument.h"
#include "mainwindow/common/Controls.h"
#include "mainwindow/common/WindowState.h"
#include "mainwindow/dataview/DataView.h"
#include "mainwindow/dataview/DataViewPage.h"
#include "mainwindow/library/LibraryPage.h"
#include "platform/AppPaths.h"
#include "platform/Dialogs.h"

namespace library {

// What the library needs of the rest of the window.
class LibraryHost {
  public:
    virtual ~LibraryHost() = default;
    virtual void Form_Resize() = 0;
    // The object a stored download's instrument is loaded into, and the page that shows it.
    virtual core::clsInstrument& storedInstrument() = 0;
    virtual void ShowInstrumentInfo(const core::clsInstrument& instrument) = 0;
};

struct LibraryWiring {
    LibraryPage& page;
    mainwindow::ControlArray<QGroupBox>& fraMenu;
    mainwindow::WindowFields& fields;
    platform::Dialogs& dialogs;
    platform::AppPaths paths;
    // The settings password asked of the user: true when it was given.
    const std::function<bool()>& askPassword;
    dataview::DataView& dataView;  // holds the selection, shows the download
    dataview::DataViewPage& dataPage;
    LibraryHost& host;
};

}  // namespace library
