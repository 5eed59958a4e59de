#include "records/StoreRefusal.h"

#include "core/ErrorText.h"
#include "platform/Causes.h"
#include "platform/StringTable.h"
#include "platform/database/Database.h"
#include "runtime/RuntimeError.h"

namespace records {

namespace {

enum Text : int {
    TextReasonLocked = 5483,
    TextReasonDiskFull = 5484,
    TextReasonOther = 5486,
    TextReasonReadOnly = 5883,
    TextReasonDatabase = 5884,
    TextReasonNoDatabase = 5985,
};

// A sentence of the program's own as the reason after "Reason: ", which goes on in lower case
// as the other reasons do (a name in capitals stays as it is).
QString asReason(QString sentence) {
    if (sentence.size() > 1 && sentence.at(0).isUpper() && sentence.at(1).isLower())
        sentence[0] = sentence.at(0).toLower();
    return sentence;
}

QString reasonOf(const std::exception& e) {
    // A database that could not be made, or went away, is told with how to get a new one.
    if (const auto* missing = dynamic_cast<const platform::MissingDatabase*>(&e))
        return platform::LoadResText(TextReasonNoDatabase, {missing->path()});
    const auto* db = dynamic_cast<const platform::DatabaseError*>(&e);
    const platform::Cause cause = platform::CauseOf(e, db ? db->path() : QString());
    // However the disk came to be full (the engine, a file step, the trend store), the user
    // makes room on it.
    if (cause == platform::Cause::NoRoom) return platform::LoadResText(TextReasonDiskFull);
    // A refusal the program words itself (a trend folder it cannot use, a table without free
    // numbers, its own store holding the database) is told as it is.
    const auto* error = dynamic_cast<const rt::RuntimeError*>(&e);
    if (error && !core::HasSystemWords(e))
        return platform::LoadResText(TextReasonOther, {asReason(error->description())});
    if (db) {
        switch (cause) {
            case platform::Cause::Locked:
                return platform::LoadResText(TextReasonLocked);
            case platform::Cause::Permission:
                return platform::LoadResText(TextReasonReadOnly, {db->path()});
            default:
                if (!db->path().isEmpty())
                    return platform::LoadResText(TextReasonDatabase,
                                                 {db->path(), platform::CauseText(cause)});
                break;
        }
    }
    return platform::LoadResText(TextReasonOther, {platform::CauseText(cause)});
}

}  // namespace

StoreRefusal RefusalOf(const std::exception& e) {
    return {QString::fromUtf8(e.what()), reasonOf(e)};
}

}  // namespace records
