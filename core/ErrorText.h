#pragma once

// What a failure shows the user, decided here: a refusal of the system or of the database engine
// is told by its cause in the program's words (platform/Causes.h), its own words going to the
// serial log; an error the program words itself is told as it is.

#include <QString>
#include <exception>

namespace core {

// Whether the error carries the system's or the engine's own words rather than the program's:
// those are told by their cause in the user's words, the program's own as they are.
bool HasSystemWords(const std::exception& error);

// What the user reads of an error that ends a command. A refusal of the system or of the
// database engine (a file step, a statement, an error the program did not word) is told by its
// cause in the program's words, its own words going to the serial log; an error that the
// program words itself is told as it is.
QString ShownError(const std::exception& error);
// The same as a part of a sentence (a reason that a text of the program holds): the cause of
// a refusal of the system or the engine, or the program's own words.
QString ShownCause(const std::exception& error);
// The cause of a system error number in the user's words; `detail`, the system's own words of
// it, goes to the serial log.
QString ShownSystemCause(int systemError, const QString& detail);

}  // namespace core
