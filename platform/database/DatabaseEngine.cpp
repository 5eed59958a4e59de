#include "platform/database/DatabaseEngine.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>
#include <memory>
#include <unordered_map>

#include <sqlite3.h>

#include "platform/Waiting.h"
#include "platform/database/DatabaseErrors.h"

namespace platform {

namespace {

// The frames the log of each connection holds beyond its last checkpoint.
std::unordered_map<QString, std::unique_ptr<std::atomic<int>>>& logFrames() {
    static std::unordered_map<QString, std::unique_ptr<std::atomic<int>>> byConnection;
    return byConnection;
}

int countLogFrames(void* frames, sqlite3*, const char*, int count) {
    static_cast<std::atomic<int>*>(frames)->store(count);
    return SQLITE_OK;
}

// The log is copied into the database once it holds this many pages (about 4 MB), by the
// thread that ran the COMMIT rather than inside it, as the engine would.
constexpr int CheckpointFrames = 1000;

}  // namespace

sqlite3* EngineHandleOf(const QString& connection) {
    const QSqlDatabase db = QSqlDatabase::database(connection, false);
    if (!db.isValid() || !db.driver()) return nullptr;
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

const std::atomic<int>* LogFramesOf(const QString& connection) {
    const auto frames = logFrames().find(connection);
    return frames != logFrames().end() ? frames->second.get() : nullptr;
}

void ForgetLogFrames(const QString& connection) {
    logFrames().erase(connection);
}

void Checkpoint(sqlite3* handle) {
    const int code =
        sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (code != SQLITE_OK && !IsLockedByAnother(code))
        qWarning("Database checkpoint failed: %s", sqlite3_errmsg(handle));
}

void CheckpointWhenLong(sqlite3* handle, const std::atomic<int>* frames) {
    if (frames && frames->load() >= CheckpointFrames) Checkpoint(handle);
}

// A COMMIT returns only once what it stored is on the disk, so that what the program tells or
// does after it (a green line, the instrument's erase, the removal of set-aside files) follows
// durable data. In write-ahead logging the COMMIT is one append to the log and one sync of it;
// with the rollback journal that is kept when the log cannot be set (another program holds the
// file, a file the user may only read) the engine also syncs the folder after the journal's
// removal, which is the COMMIT point there.
void SetUpDurableCommits(const QString& connection) {
    sqlite3* handle = EngineHandleOf(connection);
    if (!handle) return;
    sqlite3_exec(handle, "PRAGMA synchronous=EXTRA", nullptr, nullptr, nullptr);
    // A transaction larger than the engine's page cache would otherwise write part of itself
    // out before its COMMIT, and the first write of a fresh log (or a journal) is synced: on
    // the window thread, in the middle of a store. Its pages stay in memory until the COMMIT.
    sqlite3_exec(handle, "PRAGMA cache_spill=OFF", nullptr, nullptr, nullptr);
    if (!sqlite3_db_readonly(handle, "main")) {
        // The switch writes and syncs the file's header once: off the window thread.
        int code = SQLITE_OK;
        QString mode;
        RunOffWindowThread([&] {
            sqlite3_stmt* statement = nullptr;
            code = sqlite3_prepare_v2(handle, "PRAGMA journal_mode=WAL", -1, &statement, nullptr);
            if (code == SQLITE_OK && (code = sqlite3_step(statement)) == SQLITE_ROW) {
                mode = QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
                code = SQLITE_OK;
            }
            sqlite3_finalize(statement);
        });
        if (code != SQLITE_OK || mode.compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            qWarning("The database keeps its rollback journal: %s", sqlite3_errmsg(handle));
    }
    auto& frames = logFrames()[connection];
    if (!frames) frames = std::make_unique<std::atomic<int>>(0);
    sqlite3_wal_hook(handle, countLogFrames, frames.get());
}

}  // namespace platform
