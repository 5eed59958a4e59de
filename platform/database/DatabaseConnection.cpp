#include "platform/database/DatabaseConnection.h"

#include <exception>
#include "platform/database/DatabaseOpenWatcher.h"

#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <atomic>
#include <memory>
#include <mutex>

#include <sqlite3.h>

#include "platform/FileReplacement.h"
#include "platform/NewKeys.h"
#include "platform/StringTable.h"
#include "platform/Waiting.h"
#include "platform/database/DatabaseEngine.h"
#include "platform/database/DatabaseFileCheck.h"
#include "platform/database/DatabaseStatements.h"
#include "platform/database/DatabaseThread.h"
#include "platform/database/DatabaseTransaction.h"
#include "platform/database/DatabaseVfs.h"
#include "runtime/RuntimeError.h"

namespace platform {

namespace {

enum Text : int {
    TextLinkLeadsNowhere = 5880,
};

// The connection of each open file, by its absolute path. Changed on the database thread only;
// read by a caller too, to refuse a close while the COMMIT runs.
struct Connections {
    std::mutex lock;
    QHash<QString, QString> byPath;
};

Connections& connectionList() {
    static Connections c;
    return c;
}

QString connectionOf(const QString& key) {
    Connections& c = connectionList();
    const std::lock_guard<std::mutex> held(c.lock);
    return c.byPath.value(key);
}

void keepConnection(const QString& key, const QString& name) {
    Connections& c = connectionList();
    const std::lock_guard<std::mutex> held(c.lock);
    c.byPath.insert(key, name);
}

void forgetConnection(const QString& key) {
    Connections& c = connectionList();
    const std::lock_guard<std::mutex> held(c.lock);
    c.byPath.remove(key);
}

QString keyOf(const QString& path) {
    return QFileInfo(path).absoluteFilePath();
}

QSqlDatabase connect(const QString& key, const QString& mode) {
    static int counter = 0;
    const QString name = QStringLiteral("qm73-db-%1").arg(++counter);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(LockSliceMs));
    // The program's own file layer, so that the engine's syncs and removals are file steps
    // like the program's.
    db.setDatabaseName(
        QUrl::fromLocalFile(key).toString(QUrl::FullyEncoded) +
        QStringLiteral("?mode=%1&vfs=%2").arg(mode, QString::fromLatin1(DatabaseVfsName())));
    if (!db.open()) {
        const QSqlError error = db.lastError();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        RaiseEngineError(key, key, error);
    }
    keepConnection(key, name);
    return db;
}

// A symbolic link whose target is missing: the user's link to a disk that is away, which no
// open or creation may go through.
bool isLinkLeadingNowhere(const QString& path) {
    const QFileInfo info(path);
    return info.isSymLink() && !info.exists();
}

rt::RuntimeError linkLeadingNowhere(const QString& path) {
    return rt::RuntimeError(rt::ErrFileNotFound,
                            LoadResText(TextLinkLeadsNowhere, {path, LinkTargetOf(path)}));
}

// The names of a query's columns, in their order.
QStringList columnsOf(const QSqlRecord& record) {
    QStringList columns;
    for (int i = 0; i < record.count(); ++i)
        columns << record.fieldName(i);
    return columns;
}

// The rows a query gives from where it stands, each value in the order of `columns`.
std::vector<std::vector<QVariant>> rowsOf(QSqlQuery& q, const QStringList& columns) {
    std::vector<std::vector<QVariant>> rows;
    while (q.next()) {
        std::vector<QVariant> row(columns.size());
        for (int i = 0; i < columns.size(); ++i)
            row[i] = q.value(i);
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

namespace {

struct OpenWatch {
    std::mutex lock;
    DatabaseOpenWatcher watcher;
};

OpenWatch& openWatch() {
    static OpenWatch w;
    return w;
}

}  // namespace

void setDatabaseOpenWatcher(DatabaseOpenWatcher watcher) {
    OpenWatch& w = openWatch();
    const std::lock_guard<std::mutex> held(w.lock);
    w.watcher = std::move(watcher);
}

Database Database::open(const QString& path) {
    {
        OpenWatch& w = openWatch();
        const std::lock_guard<std::mutex> held(w.lock);
        if (w.watcher) w.watcher(path);
    }
    return OnDatabaseThread([&path] { return openHere(path); });
}

Database Database::openHere(const QString& path) {
    const QString key = keyOf(path);
    if (const QString name = connectionOf(key); !name.isEmpty()) {
        if (QFileInfo::exists(key)) return Database(key, name);
        close(key);  // the file went away under the connection
    }
    if (QFileInfo(key).isDir())
        throw rt::RuntimeError(rt::ErrPathAccess,
                               QStringLiteral("The database %1 is a folder").arg(key));
    if (isLinkLeadingNowhere(key)) throw linkLeadingNowhere(key);
    if (!QFileInfo(key).isFile()) throw MissingDatabase(key);
    connect(key, QStringLiteral("rw"));
    Database db(key, connectionOf(key));
    // A file of that name that holds something else is refused at once, not at its first use.
    bool ours = false;
    try {
        ours = db.query(OwnTableQuery()).rowCount() == 1;
    } catch (const DatabaseError& e) {
        // A file another program keeps locked is not told as someone else's: the next use
        // tries again.
        if (e.kind() == DatabaseError::Kind::Locked || e.kind() == DatabaseError::Kind::Busy) {
            close(key);
            throw;
        }
        ours = false;
    }
    if (!ours) {
        close(key);
        throw rt::RuntimeError(rt::ErrDatabase,
                               QStringLiteral("%1 is not a database of this program").arg(key));
    }
    // Only a database of this program is set up: a file of another's is left as it is.
    SetUpDurableCommits(db.connectionName());
    return db;
}

Database Database::create(const QString& path) {
    return OnDatabaseThread([&path] { return createHere(path); });
}

Database Database::createHere(const QString& path) {
    const QString key = keyOf(path);
    // The engine would make the file a link leads to: a link stays the user's, whatever it
    // leads to.
    if (isLinkLeadingNowhere(key)) throw linkLeadingNowhere(key);
    if (QFileInfo::exists(key) || QFileInfo(key).isSymLink())
        throw rt::RuntimeError(rt::ErrPathAccess,
                               QStringLiteral("The database %1 exists already").arg(key));
    close(key);
    connect(key, QStringLiteral("rwc"));
    Database db(key, connectionOf(key));
    SetUpDurableCommits(db.connectionName());
    return db;
}

void Database::close(const QString& path) {
    // Refused while its COMMIT runs, at once: the connection stays the file's one, closed later.
    const QString name = connectionOf(keyOf(path));
    if (name.isEmpty()) return;
    const ChangeRuns closing(name);
    RunOnDatabaseThread([&path] { closeHere(path); });
}

void Database::closeAll() {
    QStringList paths;
    {
        Connections& c = connectionList();
        const std::lock_guard<std::mutex> held(c.lock);
        paths = c.byPath.keys();
    }
    std::exception_ptr first;
    for (const QString& path : paths) {
        try {
            close(path);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

void Database::closeHere(const QString& path) {
    const QString key = keyOf(path);
    const QString name = connectionOf(key);
    if (name.isEmpty()) return;
    // Refused while its COMMIT runs: the connection stays the file's one, closed later.
    RefuseWhileCommitRuns(name);
    forgetConnection(key);
    // However the wait below ends (a handler run from it may fail), the connection is closed:
    // no longer the file's, it must not stay open behind a later one.
    const auto closed = qScopeGuard([&name] {
        ForgetTransactionOf(name);
        ForgetLogFrames(name);
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    });
    // The log is copied into the file off the window thread, so that the engine's own copy at
    // the close has nothing left to write or sync. Work asked of the connection meanwhile is
    // refused as during a COMMIT.
    if (sqlite3* handle = EngineHandleOf(name); handle && LogFramesOf(name)) {
        RefuseWorkOn(name);
        RunOffWindowThread([handle] { Checkpoint(handle); });
    }
}

void Database::exec(const QString& sql, std::initializer_list<DbParam> params) const {
    exec(sql, std::vector<DbParam>(params));
}

void Database::exec(const QString& sql, const std::vector<DbParam>& params) const {
    // A change may be committed on its own: work asked meanwhile is refused as during any
    // COMMIT.
    const ChangeRuns changing(connection_);
    RunOnDatabaseThread([&] { RunStatement(path_, connection_, sql, params); });
}

bool Database::readOnly() const {
    return OnDatabaseThread([this] {
        sqlite3* handle = EngineHandleOf(connection_);
        return handle && sqlite3_db_readonly(handle, "main") == 1;
    });
}

ResultSet Database::query(const QString& sql, std::initializer_list<DbParam> params) const {
    return query(sql, std::vector<DbParam>(params));
}

ResultSet Database::query(const QString& sql, const std::vector<DbParam>& params) const {
    RefuseWhileCommitRuns(connection_);
    return OnDatabaseThread([&] {
        QSqlQuery q = RunStatement(path_, connection_, sql, params);
        const QStringList columns = columnsOf(q.record());
        std::vector<std::vector<QVariant>> rows = rowsOf(q, columns);
        if (q.lastError().isValid())
            RaiseEngineError(path_, sql, q.lastError(), LastStepSystemError());
        return ResultSet(columns, std::move(rows));
    });
}

void Database::forEachRow(const QString& sql, const std::vector<DbParam>& params, bool lenient,
                          const std::function<void(const ResultSet& row)>& each) const {
    // The query lives on the database thread, its connection's; its rows come to the caller a
    // slice at a time, so that `each` runs where it was asked for and no copy of a large table
    // is kept.
    std::unique_ptr<QSqlQuery> q;
    QStringList columns;
    RefuseWhileCommitRuns(connection_);
    RunOnDatabaseThread([&] {
        q = std::make_unique<QSqlQuery>(RunStatement(path_, connection_, sql, params));
        columns = columnsOf(q->record());
    });
    const auto ended = qScopeGuard([&q] {
        try {
            RunOnDatabaseThread([&q] { q.reset(); });
        } catch (const std::exception& e) {
            qWarning("A query could not be ended: %s", e.what());
        }
    });
    // One result set for all the rows: each takes the place of the one before.
    ResultSet row(columns, {std::vector<QVariant>(columns.size())});
    row.lenient_ = lenient;
    std::vector<QVariant>& values = row.rows_.front();
    for (bool more = true; more;) {
        std::vector<std::vector<QVariant>> slice;
        RunOnDatabaseThread([&] {
            while (slice.size() < RowsASlice && q->next()) {
                std::vector<QVariant> read(columns.size());
                for (int i = 0; i < columns.size(); ++i)
                    read[i] = q->value(i);
                slice.push_back(std::move(read));
            }
            more = slice.size() == RowsASlice;
            if (!more && q->lastError().isValid())
                RaiseEngineError(path_, sql, q->lastError(), LastStepSystemError());
        });
        for (std::vector<QVariant>& read : slice) {
            values = std::move(read);
            row.unreadable_.clear();
            each(row);
        }
    }
}

bool Database::readOffWindowThread(const QString& sql,
                                   const std::function<void(const ResultSet& rows)>& use) const {
    const bool readable = OnDatabaseThread([this] {
        sqlite3* handle = EngineHandleOf(connection_);
        return handle && sqlite3_get_autocommit(handle);
    });
    if (!readable) return false;
    const QString uri =
        QUrl::fromLocalFile(path_).toString(QUrl::FullyEncoded) +
        QStringLiteral("?mode=ro&vfs=%1").arg(QString::fromLatin1(DatabaseVfsName()));
    bool read = false;
    RunOffWindowThread([&] {
        static std::atomic<int> counter{0};
        const QString name = QStringLiteral("qm73-read-%1").arg(++counter);
        ResultSet rows;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY"));
            db.setDatabaseName(uri);
            if (db.open()) {
                QSqlQuery q(db);
                q.setForwardOnly(true);
                if (q.exec(sql)) {
                    const QStringList columns = columnsOf(q.record());
                    std::vector<std::vector<QVariant>> values = rowsOf(q, columns);
                    if (!q.lastError().isValid()) {
                        rows = ResultSet(columns, std::move(values));
                        read = true;
                    }
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
        if (read) use(rows);
    });
    return read;
}

bool Database::probe(const QString& sql) const {
    RefuseWhileCommitRuns(connection_);
    return OnDatabaseThread([&] {
        RefuseInsideAnothersTransaction(connection_);
        QSqlQuery q(QSqlDatabase::database(connection_, false));
        return TryStatement(q, sql, {}, MayWaitOn(connection_));
    });
}

int32_t Database::MaxSeq(const QString& table) const {
    return OnDatabaseThread([&] { return NewKeys(*this, table).next(); });
}

}  // namespace platform
