/*
 * Cleans raw record lines down to printable ASCII, then frames each one with the record number and
 * code it belongs to. The number and code come from the line itself, or from the ones the router
 * remembered from the line before.
 */
#include "records/LineRouter.h"

namespace records {

QString CleanRecordLine(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 32 && c.unicode() <= 126) out += c;
    return out;
}

FramedLine LineRouter::frame(const QString& cleaned, bool (*startsRecord)(const QString&)) const {
    FramedLine f;
    if (cleaned.startsWith(QLatin1Char('/'))) {
        const QString rest = cleaned.mid(1);
        if (startsRecord(rest)) {
            f.number = rest.left(2);
            f.code = rest.mid(2, 2);
            f.line = rest;
        } else {
            f.number = previousNumber;
            f.code = previousCode;
            // KK and TT are put in front so that positions in a continuation line count from the
            // record number, as they do in a line that starts a record.
            f.line = previousNumber + previousCode + rest;
        }
        f.compress = false;
    } else {
        f.number = previousNumber;
        f.code = previousCode;
        f.line = cleaned;
        f.compress = true;
    }
    return f;
}

}  // namespace records
