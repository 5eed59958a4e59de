#include "platform/database/DatabaseTransaction.h"

#include <QElapsedTimer>
#include <QHash>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <mutex>

#include <sqlite3.h>

#include "platform/FileSteps.h"
#include "platform/Waiting.h"
#include "platform/database/DatabaseEngine.h"
#include "platform/database/DatabaseErrors.h"
#include "platform/database/DatabaseStatements.h"
#include "platform/database/DatabaseThread.h"
#include "platform/database/DatabaseVfs.h"
#include "runtime/RuntimeError.h"

namespace platform {

namespace {

// The transactions this program began, by connection: how deep in waits the code that began
// each one ran. Whether a transaction is open at all, the engine tells. Only the database
// thread touches it.
struct Owner {
    int depth = 0;
};

QHash<QString, Owner>& owners() {
    static QHash<QString, Owner> byConnection;
    return byConnection;
}

// The connections whose change, COMMIT or close runs now, with how deep in waits the code that
// asked for it ran: work asked of one from deeper (from the window's events while it runs) is
// refused, on whichever thread it is asked, before it would wait behind it.
struct Committing {
    std::mutex lock;
    QHash<QString, int> depthOf;
};

Committing& committing() {
    static Committing c;
    return c;
}

void endRefusingWork(const QString& connection) {
    Committing& c = committing();
    const std::lock_guard<std::mutex> held(c.lock);
    c.depthOf.remove(connection);
}

// Commits the open transaction of a connection: the COMMIT writes and syncs the file, which a
// slow disk makes long, and may wait for another program's lock, so it runs off the window
// thread. Work asked of the connection meanwhile is refused. A refused COMMIT raises and leaves
// the transaction open, so that it can be rolled back.
void commitOffWindowThread(const QString& path, const QString& connection) {
    sqlite3* handle = EngineHandleOf(connection);
    if (!handle)
        throw DatabaseError(DatabaseError::Kind::Other,
                            QStringLiteral("Database error: the connection is closed (COMMIT)"),
                            path, QStringLiteral("the connection is closed"));
    RefuseWorkOn(connection);
    int code = SQLITE_OK;
    int systemError = 0;
    QString message;
    const auto committed = qScopeGuard([connection] { endRefusingWork(connection); });
    const std::atomic<int>* logged = LogFramesOf(connection);
    RunOffWindowThread([&] {
        // The COMMIT is a step of the disk's like any other: watched, and slow, off the window.
        PassFileStep(FileStep::Commit, path);
        QElapsedTimer waited;
        waited.start();
        do {
            code = sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
        } while (IsLockedByAnother(code) && !waited.hasExpired(LockWaitMs));
        if (code != SQLITE_OK) {
            message = QString::fromUtf8(sqlite3_errmsg(handle));
            systemError = LastStepSystemError();
            return;
        }
        // A long log is copied into the file while the connection is still this store's.
        CheckpointWhenLong(handle, logged);
    });
    if (code != SQLITE_OK)
        throw DatabaseError(KindOfEngineError(code),
                            QStringLiteral("Database error: %1 (COMMIT)").arg(message), path,
                            message, code, systemError);
}

}  // namespace

// Work asked of a connection while its transaction is open belongs to that transaction only
// when it comes from the code that began it. Work from a handler that runs inside one of the
// transaction's waits (a click let through, a timer) would join it silently and be stored or
// rolled back with it: it is refused instead, and told. So is any work while its COMMIT runs.
void RefuseInsideAnothersTransaction(const QString& connection) {
    RefuseWhileCommitRuns(connection);
    const auto owner = owners().constFind(connection);
    sqlite3* handle = EngineHandleOf(connection);
    if (!handle || sqlite3_get_autocommit(handle)) return;
    if (CallerWaitDepth() <= (owner != owners().constEnd() ? owner->depth : 0)) return;
    RaiseStoreRunning();
}

void RefuseWhileCommitRuns(const QString& connection) {
    int depth = 0;
    {
        Committing& c = committing();
        const std::lock_guard<std::mutex> held(c.lock);
        const auto at = c.depthOf.constFind(connection);
        if (at == c.depthOf.constEnd()) return;
        depth = *at;
    }
    if (CallerWaitDepth() > depth) RaiseStoreRunning();
}

bool MayWaitOn(const QString& connection) {
    sqlite3* handle = EngineHandleOf(connection);
    return !handle || sqlite3_get_autocommit(handle);
}

bool CommitRunsOn(const QString& connection) {
    Committing& c = committing();
    const std::lock_guard<std::mutex> held(c.lock);
    return c.depthOf.contains(connection);
}

void RefuseWorkOn(const QString& connection) {
    const int depth = CallerWaitDepth();
    Committing& c = committing();
    const std::lock_guard<std::mutex> held(c.lock);
    c.depthOf.insert(connection, depth);
}

ChangeRuns::ChangeRuns(QString connection) : connection_(std::move(connection)) {
    RefuseWhileCommitRuns(connection_);
    RefuseWorkOn(connection_);
}

ChangeRuns::~ChangeRuns() {
    endRefusingWork(connection_);
}

void ForgetTransactionOf(const QString& connection) {
    owners().remove(connection);
    endRefusingWork(connection);
}

// The statement on the calling thread (the engine keeps what it changes in memory until the
// COMMIT), its COMMIT off the window thread. While the COMMIT runs, work asked of the
// connection is refused as during any store's.
void RunAsItsOwnTransaction(QSqlQuery& q, const QString& path, const QString& connection,
                            const QString& sql, const std::vector<DbParam>& params,
                            QElapsedTimer& waited) {
    QSqlQuery begin(QSqlDatabase::database(connection, false));
    if (!StepWaiting(begin, true, waited,
                     [&] { return begin.exec(QStringLiteral("BEGIN IMMEDIATE")); }))
        RaiseEngineError(path, sql, begin.lastError(), LastStepSystemError());
    begin.finish();
    owners().insert(connection, Owner{CallerWaitDepth()});
    sqlite3* handle = EngineHandleOf(connection);
    auto rollBack = qScopeGuard([&] {
        if (handle && !sqlite3_get_autocommit(handle) &&
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
            qWarning("Rollback failed: %s", sqlite3_errmsg(handle));
        owners().remove(connection);
    });
    for (const DbParam& p : params)
        q.addBindValue(p.value());
    if (!q.exec()) RaiseEngineError(path, sql, q.lastError(), LastStepSystemError());
    commitOffWindowThread(path, connection);
    rollBack.dismiss();
    owners().remove(connection);
}

Transaction::Transaction(const Database& db) : db_(db) {
    RefuseWhileCommitRuns(db_.connectionName());
    RunOnDatabaseThread([this] {
        db_.exec(QStringLiteral("BEGIN IMMEDIATE"));
        owners().insert(db_.connectionName(), Owner{CallerWaitDepth()});
    });
}

Transaction::~Transaction() {
    if (done_) return;
    try {
        RunOnDatabaseThread([this] {
            try {
                db_.exec(QStringLiteral("ROLLBACK"));
            } catch (const rt::RuntimeError& e) {
                qWarning("Rollback failed: %s", qPrintable(e.description()));
            }
            owners().remove(db_.connectionName());
        });
    } catch (const std::exception& e) {
        // A handler run while the rollback waited failed: the rollback itself is done.
        qWarning("While a transaction was rolled back: %s", e.what());
    }
}

void Transaction::commit() {
    const ChangeRuns committing(db_.connectionName());
    RunOnDatabaseThread([this] {
        const QString connection = db_.connectionName();
        RefuseInsideAnothersTransaction(connection);
        commitOffWindowThread(db_.path(), connection);
        owners().remove(connection);
        done_ = true;
    });
}

}  // namespace platform
