#pragma once

#include <QString>

// The program's tables named by the stored data they keep, as the user knows them: what a
// message tells of a table says what is kept there, never the table's name.
namespace platform {

// The stored data `table` keeps, in the user's language; a table that is not the program's
// keeps its own name.
QString StoredDataOf(const QString& table);

}  // namespace platform
