#include "platform/database/DatabaseStatements.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <utility>

#include <sqlite3.h>

#include "platform/Waiting.h"
#include "platform/database/DatabaseErrors.h"
#include "platform/database/DatabaseTransaction.h"
#include "platform/database/DatabaseVfs.h"

namespace platform {

bool StepWaiting(QSqlQuery& q, bool mayWait, QElapsedTimer& waited,
                 const std::function<bool()>& step) {
    if (step()) return true;
    if (!mayWait || !IsLockedByAnother(q.lastError())) return false;
    if (!waited.isValid()) waited.start();
    bool done = false;
    // The first call only tells what the first attempt met, so that events go through before
    // the next slice is spent.
    bool tried = true;
    RetryWhile([&] {
        if (std::exchange(tried, false)) return true;
        if (done || !IsLockedByAnother(q.lastError()) || waited.hasExpired(LockWaitMs))
            return false;
        done = step();
        return !done && IsLockedByAnother(q.lastError());
    });
    return done;
}

bool TryStatement(QSqlQuery& q, const QString& sql, const std::vector<DbParam>& params,
                  bool mayWait) {
    q.setForwardOnly(true);
    QElapsedTimer waited;
    if (!StepWaiting(q, mayWait, waited, [&] { return q.prepare(sql); })) return false;
    for (const DbParam& p : params)
        q.addBindValue(p.value());
    // The driver binds the values again on every execution.
    return StepWaiting(q, mayWait, waited, [&] { return q.exec(); });
}

namespace {

// Whether a statement begins, ends or marks a transaction (BEGIN, COMMIT, END, ROLLBACK,
// SAVEPOINT, RELEASE): the engine counts a BEGIN IMMEDIATE among those that write.
bool controlsATransaction(const QString& sql) {
    static const QRegularExpression control(
        QStringLiteral("^\\s*(BEGIN|COMMIT|END|ROLLBACK|SAVEPOINT|RELEASE)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return control.match(sql).hasMatch();
}

// Whether the statement prepared in `q` changes the database and gives no rows: a read does
// not, nor does a statement that answers with rows (a pragma that tells a setting).
bool changesTheDatabase(const QSqlQuery& q) {
    const QSqlResult* result = q.result();
    const QVariant handle = result ? result->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3_stmt*") != 0) return false;
    sqlite3_stmt* statement = *static_cast<sqlite3_stmt* const*>(handle.constData());
    return statement && !sqlite3_stmt_readonly(statement) && sqlite3_column_count(statement) == 0;
}

}  // namespace

QSqlQuery RunStatement(const QString& path, const QString& connection, const QString& sql,
                       const std::vector<DbParam>& params) {
    RefuseInsideAnothersTransaction(connection);
    const bool mayWait = MayWaitOn(connection);
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.setForwardOnly(true);
    QElapsedTimer waited;
    if (!StepWaiting(q, mayWait, waited, [&] { return q.prepare(sql); }))
        RaiseEngineError(path, sql, q.lastError(), LastStepSystemError());
    // Outside a transaction the engine commits a change inside the statement itself, syncing
    // on the window thread: it is made a transaction of its own, committed as every store is.
    if (mayWait && !controlsATransaction(sql) && changesTheDatabase(q)) {
        RunAsItsOwnTransaction(q, path, connection, sql, params, waited);
        return q;
    }
    for (const DbParam& p : params)
        q.addBindValue(p.value());
    if (!StepWaiting(q, mayWait, waited, [&] { return q.exec(); }))
        RaiseEngineError(path, sql, q.lastError(), LastStepSystemError());
    return q;
}

}  // namespace platform
