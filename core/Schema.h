#pragma once

// The database's schema: the program's tables and indexes, a new database made whole, and the
// upgrade of an older or damaged one, which adds what is missing and never changes a stored row.

#include <QString>
#include <QStringList>
#include <vector>

#include "core/LogKind.h"
#include "platform/database/Database.h"

namespace core {

// The header name of the kinds stored once per user ID and serial number ("" for the others).
QString LogKindHeaderName(LogKind kind);

// The statements that create the ten tables, in creation order.
QStringList CreateTableStatements();

// The tables whose rows belong to a download (or a calibration) by their RelNo.
QStringList DetailTables();
// The statements that create the index on RelNo of each detail table, when it is missing.
QStringList CreateIndexStatements();

// Creates the database with its ten tables and their indexes unless something stands at its
// place (a file, whose content is then not looked at, a folder or a link, even one whose target
// is missing), made whole under a temporary name first (platform/database/NewDatabaseFile.h): a
// kill or a power cut leaves no database or a whole one. When it fails, what was made is removed
// again and the error reaches the caller.
void CreateDatabase(const QString& path);

// Brings a database to the current schema, all in one transaction: makes each table of the
// schema that is missing (as the schema makes it: SensorHistory of an older database, any one a
// damaged database lost), adds the cHistory columns Gas1SensorNo..Gas5SensorNo when they are
// missing, then each missing index on RelNo. Each step is done whole or not at all, and a failed
// step is reported without stopping the others. No stored row changes, and a database that
// cannot take an index (read only, full disk) is used without it. A database that another
// program keeps locked is waited for once (about 5 s); the platform::DatabaseError of kind
// Locked then reaches the caller, and nothing is changed: as UpdateLocked when a table or an
// index was missing (the columns alone are read or written by nothing: a database that lacks
// only them is in use as it is, and the lock is just a lock).
void UpgradeDatabase(const platform::Database& db);

// The lock that kept a database from being brought up to date while a table or an index was
// missing.
class UpdateLocked : public platform::DatabaseError {
  public:
    explicit UpdateLocked(const platform::DatabaseError& lock) : platform::DatabaseError(lock) {}
};

// The columns of the schema's tables that a database lacks, table by table, in the schema's
// order (a table that is missing whole is none of them). Nothing is changed: the user is told.
struct MissingColumns {
    QString table;
    QStringList columns;
};
std::vector<MissingColumns> FindMissingColumns(const platform::Database& db);

}  // namespace core
