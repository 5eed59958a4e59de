/*
 * Chooses the words shown for a failure: the error's own message, or a cause text from the
 * platform layer. When the cause text is used, the error's own words go to the serial log through
 * LogDetail, so the detail is kept. ShownError also wraps the cause in a resource text that names
 * the database file when there is one.
 */
#include "core/ErrorText.h"

#include "core/SerialLog.h"
#include "platform/Causes.h"
#include "platform/FileSteps.h"
#include "platform/StringTable.h"
#include "platform/database/DatabaseErrors.h"
#include "runtime/RuntimeError.h"

namespace core {

namespace {

enum Text : int {
    TextDatabaseRefused = 5951,
    TextNotDone = 5952,
};

// The error's own words, for the serial log.
QString ownWords(const std::exception& error) {
    const auto* basic = dynamic_cast<const rt::RuntimeError*>(&error);
    return basic ? basic->description() : QString::fromUtf8(error.what());
}

}  // namespace

bool HasSystemWords(const std::exception& error) {
    // A busy database keeps its own words; every other database error gets the cause text.
    if (const auto* db = dynamic_cast<const platform::DatabaseError*>(&error))
        // A store of this program's own that holds the database is told in its words.
        return db->kind() != platform::DatabaseError::Kind::Busy;
    if (dynamic_cast<const platform::FileStepError*>(&error)) return true;
    // A runtime error that is neither a database nor a file-step error keeps its own message; any
    // other exception gets the cause text.
    return !dynamic_cast<const rt::RuntimeError*>(&error);
}

QString ShownCause(const std::exception& error) {
    if (!HasSystemWords(error)) return ownWords(error);
    LogDetail(ownWords(error));
    return platform::CauseText(error);
}

QString ShownSystemCause(int systemError, const QString& detail) {
    if (!detail.isEmpty()) LogDetail(detail);
    return platform::SystemCauseText(systemError);
}

QString ShownError(const std::exception& error) {
    if (!HasSystemWords(error)) return ownWords(error);
    // ShownCause also writes the error's own words to the serial log.
    const QString cause = ShownCause(error);
    if (const auto* db = dynamic_cast<const platform::DatabaseError*>(&error);
        db && !db->path().isEmpty())
        return platform::LoadResText(TextDatabaseRefused, {db->path(), cause});
    // Without a database path, the cause appears in the general not-done text.
    return platform::LoadResText(TextNotDone, {cause});
}

}  // namespace core
