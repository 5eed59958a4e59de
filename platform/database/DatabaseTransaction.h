#pragma once

#include <QString>
#include <vector>

#include "platform/database/DatabaseConnection.h"
#include "platform/database/DatabaseValues.h"

class QElapsedTimer;
class QSqlQuery;

// While a transaction is open its connection belongs to the code that began it: work asked of
// it from a handler that runs inside one of the transaction's waits (an event let through
// while a statement or the COMMIT waits) is refused with a DatabaseError of kind Busy, never
// joined to it, and so is any work while the COMMIT runs. The COMMIT runs off the window thread
// (a sync on a slow disk never holds the window up) and returns only once what it stored is on
// the disk.
namespace platform {

// One transaction: committed by commit(), rolled back when it ends without one. The COMMIT
// waits up to about 5 s for another program's lock. A COMMIT that fails leaves the transaction
// open, to be rolled back.
class Transaction {
  public:
    explicit Transaction(const Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

  private:
    Database db_;
    bool done_ = false;
};

// ---- for the database layer's own files ---------------------------------------------------

// Refuses (kind Busy) work asked of a connection that is not its open transaction's own: from
// a wait deeper than the code that began it, or while its COMMIT runs. On the database thread.
void RefuseInsideAnothersTransaction(const QString& connection);
// Refuses (kind Busy) work asked of a connection while its COMMIT (or its close) runs, on any
// thread: asked from the window's events meanwhile, it is refused at once rather than waiting
// behind it.
void RefuseWhileCommitRuns(const QString& connection);
// Whether a statement of the connection may wait for another program's lock: not inside a
// transaction, where the engine asks for it to be rolled back instead.
bool MayWaitOn(const QString& connection);

// Runs a statement that changes the database, prepared in `q` outside any transaction, as a
// transaction of its own, committed as every store is; a failure rolls the change back and
// raises a DatabaseError naming `sql`. `waited`: the statement's wait for locks so far.
void RunAsItsOwnTransaction(QSqlQuery& q, const QString& path, const QString& connection,
                            const QString& sql, const std::vector<DbParam>& params,
                            QElapsedTimer& waited);

// Whether a change, COMMIT or close of a connection runs now (any thread may ask).
bool CommitRunsOn(const QString& connection);
// Refuses work asked of a connection from deeper in waits than the caller from now on, as
// during a COMMIT, until the COMMIT ends or ForgetTransactionOf (the last work of a connection
// that closes).
void RefuseWorkOn(const QString& connection);
// While one lives, a change, a COMMIT or a close asked of a connection runs on the database
// thread: work asked of the same connection from the window's events meanwhile is refused at
// once (the caller's own, refused before it is asked for, when another runs).
class ChangeRuns {
  public:
    explicit ChangeRuns(QString connection);
    ~ChangeRuns();
    ChangeRuns(const ChangeRuns&) = delete;
    ChangeRuns& operator=(const ChangeRuns&) = delete;

  private:
    QString connection_;
};
// Forgets the transaction this program began on a connection that closes.
void ForgetTransactionOf(const QString& connection);

}  // namespace platform
