#pragma once

// A main window started as the title screen starts it, in a program folder of its own, and what
// the tests of the window's start read of the database it made.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "core/SerialLog.h"
#include "mainwindow/common/StatusLog.h"
#include "mainwindow/shell/FrmMain.h"
#include "platform/Dialogs.h"
#include "platform/database/Database.h"
#include "tests/support/Files.h"
#include "tests/support/WindowRig.h"

namespace startuptest {

// What the tests of the start name without their namespaces.
using download::ColorStatusFailed;
using download::ColorStatusProgress;
using platform::MsgAnswer;
using shell::FrmMain;
using testsupport::readFile;
using testsupport::WindowRig;
using testsupport::writeFile;

inline void settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// A main window started in a program folder of its own, as the title screen starts it: loaded,
// shown and activated. The link's own timer is off: tests move time with tick().
struct StartedWindow {
    WindowRig rig;
    std::unique_ptr<FrmMain> window;

    explicit StartedWindow(const std::function<void(WindowRig&)>& prepare = {}) {
        if (prepare) prepare(rig);
        start();
    }
    void start() {
        window = std::make_unique<FrmMain>(rig.services());
        window->uclVY5103.setTimerEnabled(false);
        window->Show();
        for (int i = 0; i < 100 && window->fields.ActivationPending; ++i)
            QApplication::processEvents();
        ASSERT_FALSE(window->fields.ActivationPending);
    }
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) {
            window->uclVY5103.tmrTimer_Timer();
            rig.serial.tick();
            settle();
        }
    }
    QString file(const QString& name) const { return rig.folder.path() + "/" + name; }
    // A log file of the program folder once the log writer has written what it was handed.
    QByteArray log(const QString& name = QStringLiteral("SerialLog.log")) const {
        core::FlushLog();
        return readFile(file(name));
    }
    std::vector<std::pair<QString, int32_t>> statusLines() const {
        return window->downloadPage->statusLog().lines();
    }
    // The page frames that show.
    std::vector<int> shownPages() const {
        std::vector<int> shown;
        for (int i = 0; i < window->fraMenu.count(); ++i)
            if (!window->fraMenu[i]->isHidden()) shown.push_back(i);
        return shown;
    }
};

inline QStringList tablesOf(const QString& database) {
    QStringList names;
    const platform::ResultSet rows = platform::Database::open(database).query(
        "Select name From sqlite_master Where type='table' Order By name");
    for (int i = 0; i < rows.rowCount(); ++i)
        names << rows.text(i, "name");
    return names;
}

inline bool hasColumn(const QString& database, const QString& table, const QString& column) {
    return platform::Database::open(database).probe(
        QStringLiteral("Select %1 From %2").arg(column, table));
}

}  // namespace startuptest
