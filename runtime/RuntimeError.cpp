/*
 * Maps the runtime's error numbers to their standard texts and builds RuntimeError, which carries
 * a number and a description. The description is also passed up as the std::runtime_error message.
 * RunStep runs one step of a sequence and logs any std::exception it raises, so the caller can go
 * on with the next step.
 */
#include "runtime/RuntimeError.h"

#include <QtGlobal>

namespace rt {

// A number with no case of its own gets the generic application-defined text; ErrDiskFull (61) is
// one of these.
QString RuntimeError::standardDescription(int number) {
    switch (number) {
        case ErrInvalidCall:
            return QStringLiteral("Invalid procedure call or argument");
        case ErrOverflow:
            return QStringLiteral("Overflow");
        case ErrDivisionByZero:
            return QStringLiteral("Division by zero");
        case ErrSubscript:
            return QStringLiteral("Subscript out of range");
        case ErrTypeMismatch:
            return QStringLiteral("Type mismatch");
        case ErrBadFileName:
            return QStringLiteral("Bad file name or number");
        case ErrFileNotFound:
            return QStringLiteral("File not found");
        case ErrPathAccess:
            return QStringLiteral("Path/File access error");
        case ErrInvalidNull:
            return QStringLiteral("Invalid use of Null");
        case ErrResourceNotFound:
            return QStringLiteral("Resource with identifier not found");
        case ErrDuplicateKey:
            return QStringLiteral(
                "This key is already associated with an element of this collection");
        case ErrDatabase:
            return QStringLiteral("Database error");
        default:
            return QStringLiteral("Application-defined or object-defined error");
    }
}

// The text is kept twice: what() gives the UTF-8 copy that RunStep logs, and description() gives
// the QString.
RuntimeError::RuntimeError(int number, const QString& description)
    : std::runtime_error(description.toStdString()), number_(number), description_(description) {}

// Delegates, so RuntimeError(13) carries "Type mismatch".
RuntimeError::RuntimeError(int number) : RuntimeError(number, standardDescription(number)) {}

void RunStep(const char* sequence, const char* step, const std::function<void()>& work) {
    try {
        work();
    } catch (const std::exception& e) {
        // Any std::exception is logged as "sequence, step: message" and swallowed, not only
        // RuntimeError. Throws of types not derived from std::exception still propagate.
        qWarning("%s, %s: %s", sequence, step, e.what());
    }
}

}  // namespace rt
