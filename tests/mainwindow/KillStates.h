#pragma once

// What the kill tests of the window share: the stored trends of a program folder, what the
// next start finds in a state a kill or a power cut left, the check that every such state is
// one the run went through whole, and a window connected to the fake instrument.

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>

#include "records/TrendLines.h"
#include "records/TrendRecovery.h"
#include "tests/mainwindow/LibraryWindow.h"
#include "tests/support/Files.h"
#include "tests/support/KillPoints.h"

namespace killstates {

using platform::FileStep;
using testsupport::KillPoints;
using testsupport::LibraryWindow;

// The stored trends of a program folder: their header rows and the files of the data folder.
struct Trends {
    std::map<int64_t, QString> rows;      // a trend header's SeqNo, its trend file in Data/
    std::map<QString, QByteArray> files;  // every file in Data/, by its path there
    bool operator==(const Trends&) const = default;
    std::optional<QByteArray> file(const QString& path) const {
        const auto found = files.find(path);
        return found == files.end() ? std::nullopt : std::optional<QByteArray>(found->second);
    }
    std::set<int64_t> seqNos() const {
        std::set<int64_t> all;
        for (const auto& row : rows)
            all.insert(row.first);
        return all;
    }
};

// Failures show the rows and the files' sizes rather than the object's bytes.
inline void PrintTo(const Trends& t, std::ostream* os) {
    for (const auto& [seqNo, path] : t.rows)
        *os << "row " << seqNo << ": " << path.toStdString() << "; ";
    for (const auto& [path, bytes] : t.files)
        *os << path.toStdString() << " (" << bytes.size() << " bytes); ";
}

inline Trends read(const QString& folder) {
    Trends s;
    const QString data = folder + "/Data";
    const QString database = folder + "/QM73.mdb";
    const platform::ResultSet heads = platform::Database::open(database).query(
        "Select SeqNo, Types, FolderID, Names From Log_Head Where Types In (1, 2)");
    for (int row = 0; row < heads.rowCount(); ++row)
        s.rows[*heads.wholeNumber(row, "SeqNo")] =
            QDir(data).relativeFilePath(records::TrendFileIn(data, heads, row));
    QDirIterator it(data, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (testsupport::isDataFolderNote(path)) continue;
        s.files[QDir(data).relativeFilePath(path)] = testsupport::readFile(path);
    }
    return s;
}

// What the next start finds in a folder a kill left: its recovery run, the database opened as
// a start opens it (a transaction cut short is rolled back).
inline Trends nextStart(const QString& folder) {
    records::RecoverTrendFiles(folder + "/Data", folder + "/QM73.mdb");
    const Trends s = read(folder);
    platform::Database::close(folder + "/QM73.mdb");
    return s;
}

inline const char* stepName(FileStep step) {
    switch (step) {
        case FileStep::Create:
            return "create";
        case FileStep::Write:
            return "write";
        case FileStep::SyncFile:
            return "sync file";
        case FileStep::SyncFolder:
            return "sync folder";
        case FileStep::Rename:
            return "rename";
        case FileStep::Remove:
            return "remove";
        case FileStep::Commit:
            return "commit";
        case FileStep::SetMode:
            return "set mode";
        case FileStep::MakeFolder:
            return "make folder";
        case FileStep::RemoveFolder:
            return "remove folder";
        case FileStep::Lock:
            return "lock";
        case FileStep::Close:
            return "close";
        case FileStep::EngineOpen:
            return "engine open";
        case FileStep::EngineWrite:
            return "engine write";
        case FileStep::EngineRead:
            return "engine read";
        case FileStep::OpenRead:
            return "open to read";
        case FileStep::Read:
            return "read";
    }
    return "?";
}

// Every state a kill or a power cut leaves is, after the next start, one the run went through
// whole: each stored trend has its trend file as the run left it (a trend stored before the
// run: or as it was before), byte for byte, and the data folder holds no file without its row.
// `rows`, when given, checks the rows of each state as well.
inline void expectEveryStateRecoverable(const KillPoints& kills, const Trends& before,
                                        const Trends& after,
                                        const std::function<void(const Trends&)>& rows = {}) {
    EXPECT_FALSE(kills.points().empty());
    EXPECT_FALSE(kills.endStates().empty());
    EXPECT_EQ(kills.syncsOnWindowThread(), 0);
    std::vector<std::pair<QString, QString>> states;  // each state, and what left it
    for (const KillPoints::Point& point : kills.points())
        for (const QString& state : point.states())
            states.emplace_back(state, QStringLiteral("%1 before the %2 of %3")
                                           .arg(state == point.copy ? "a kill" : "a power cut",
                                                stepName(point.step), point.path));
    for (const QString& state : kills.endStates())
        states.emplace_back(state, QStringLiteral("a power cut after the last step"));
    for (const auto& [state, what] : states) {
        SCOPED_TRACE(what.toStdString());
        const Trends s = nextStart(state);
        std::set<QString> named;
        for (const auto& [seqNo, path] : s.rows) {
            named.insert(path);
            const bool fromBefore = before.rows.count(seqNo) && before.rows.at(seqNo) == path;
            const bool fromAfter = after.rows.count(seqNo) && after.rows.at(seqNo) == path;
            EXPECT_TRUE(fromBefore || fromAfter) << "a row of neither: " << seqNo;
            const std::optional<QByteArray> now = s.file(path);
            EXPECT_TRUE((fromAfter && now == after.file(path)) ||
                        (fromBefore && now == before.file(path)))
                << path.toStdString() << (now ? " not whole" : " missing");
        }
        for (const auto& file : s.files)
            EXPECT_TRUE(named.count(file.first)) << "no row: " << file.first.toStdString();
        if (rows) rows(s);
    }
}

// A connected window whose instrument's information has been read.
struct DownloadWindow : LibraryWindow {
    explicit DownloadWindow(const std::function<void(testsupport::WindowRig&)>& prepare = {})
        : LibraryWindow(prepare) {
        EXPECT_TRUE(connect());
        click(1);
    }
    QString folder() const { return rig.folder.path(); }
    Trends trends() const { return read(folder()); }
};

}  // namespace killstates
