#pragma once

// What the trend store's tests make and look at on the disk: a folder for one trend file, files
// planted in it, the names a folder holds.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "tests/support/TempProgramFolder.h"

// A folder of its own for the trend file t.Dat.
class TrendFileTest : public ::testing::Test {
  protected:
    QString path() const { return folder.path() + "/t.Dat"; }
    QByteArray bytes() const {
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    testsupport::TempProgramFolder folder;
};

namespace trendtest {

// A file of `bytes` at `path`, its folders made first.
inline void touch(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The names a folder holds, hidden ones included, sorted.
inline QStringList filesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                               QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

}  // namespace trendtest
