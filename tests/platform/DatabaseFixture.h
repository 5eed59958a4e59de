#pragma once

// What the database tests share: a database of one table (Log_head) in a program folder of its
// own, opened as the program opens it (its write-ahead log) or keeping its rollback journal.
#include <gtest/gtest.h>

#include <QLatin1String>
#include <QObject>
#include <QTimer>
#include <functional>

#include "platform/database/Database.h"
#include "runtime/RuntimeError.h"
#include "tests/support/OtherConnection.h"
#include "tests/support/TempProgramFolder.h"

class DatabaseFile : public ::testing::Test {
  protected:
    void SetUp() override {
        const platform::Database db = platform::Database::create(path());
        db.exec(
            "Create Table Log_head (SeqNo Integer CONSTRAINT SeqNoKey PRIMARY KEY,"
            "Names Varchar(40) COLLATE NOCASE,Dates Date,Gas1Full Float,Gas1Enable YesNo)");
    }
    void TearDown() override { platform::Database::close(path()); }
    QString path() const { return folder.paths().database(); }
    platform::Database openKeepingTheJournal() {
        return testsupport::OpenKeepingTheJournal(path());
    }
    platform::Database openIn(const char* journal) {
        return QLatin1String(journal) == QLatin1String("log") ? platform::Database::open(path())
                                                              : openKeepingTheJournal();
    }

    testsupport::TempProgramFolder folder;
};

// The error number a call raises; 0 when it raises none.
inline int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const rt::RuntimeError& e) {
        return e.number();
    }
    return 0;
}

// Counts the passes of the window's events while a statement waits: a zero timer fires once
// in every pass.
struct CountingWaiter {
    int retries = 0;
    QTimer timer;
    CountingWaiter() {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this] { ++retries; });
        timer.start();
    }
};
