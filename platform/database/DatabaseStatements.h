#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <vector>

#include "platform/database/DatabaseValues.h"

class QElapsedTimer;
class QSqlQuery;

// How one statement runs on a connection of the program: work asked from inside another's
// transaction is refused (platform/database/DatabaseTransaction.h); another program's lock is
// waited for in short slices, about 5 s in all, the window's events going through between them
// (platform/Waiting.h); and a change outside a transaction is made a transaction of its own,
// so that its COMMIT never syncs on the window thread.
namespace platform {

// The engine waits this long inside one call for another connection's lock: the window thread
// is never held up longer than that at a time.
constexpr int LockSliceMs = 20;
// The whole wait of one statement for a lock, as long as the driver used to wait in one call.
constexpr qint64 LockWaitMs = 5000;

// Runs one step of a statement (its preparation or its execution) and, while another
// connection keeps the file locked, tries it again until it went through or the statement's
// wait (`waited`, started at the first lock met) is up. True when the step went through; the
// query holds the error otherwise.
bool StepWaiting(QSqlQuery& q, bool mayWait, QElapsedTimer& waited,
                 const std::function<bool()>& step);

// Runs a statement of the database at `path` on its connection, forward only; raises a
// DatabaseError naming the statement.
QSqlQuery RunStatement(const QString& path, const QString& connection, const QString& sql,
                       const std::vector<DbParam>& params);
// Prepares and runs a statement; false with the query's error when it cannot run. `mayWait`
// allows waiting for another connection's lock.
bool TryStatement(QSqlQuery& q, const QString& sql, const std::vector<DbParam>& params,
                  bool mayWait);

}  // namespace platform
