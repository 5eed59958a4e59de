#pragma once

// The program's database, as the rest of the program includes it. Each concern has a file of
// its own:
// - DatabaseValues.h: the one form each kind of value is stored in (texts, dates, Singles)
// - ResultSet.h: the rows of a query in memory, read strictly or leniently
// - DatabaseErrors.h: what the engine refuses, raised as a DatabaseError of one kind
// - DatabaseConnection.h: the Database handle, one shared connection a file, and its statements
// - DatabaseStatements.h: how one statement runs and waits for another program's lock
// - DatabaseTransaction.h: a transaction, owned by the code that began it, committed off the
//   window thread
// - DatabaseEngine.h: the engine's settings for durable COMMITs, and the log's checkpoints
// - NewKeys.h: the keys of new rows
// - DatabaseFileCheck.h: what stands at a database's place, told without changing it
// - NewDatabaseFile.h: a new database made whole under a temporary name
#include "platform/NewKeys.h"
#include "platform/ResultSet.h"
#include "platform/database/DatabaseConnection.h"
#include "platform/database/DatabaseErrors.h"
#include "platform/database/DatabaseFileCheck.h"
#include "platform/database/DatabaseTransaction.h"
#include "platform/database/DatabaseValues.h"
#include "platform/database/NewDatabaseFile.h"
