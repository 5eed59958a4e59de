/*
 * Builds a serial number's display text, one character at a time.
 */
#include "link/ShownSerialNo.h"

namespace comm {

QString ShownSerialNo(const QString& serialNo) {
    QString shown;
    for (const QChar c : serialNo) {
        // Reached only when a character remains past the width: a 25-character serial shows as its
        // first 21 plus "...", still 24 wide.
        if (shown.size() == ShownSerialNoWidth) {
            shown.chop(3);
            shown += QStringLiteral("...");
            break;
        }
        shown += c.isPrint() && !c.isSurrogate() ? c : QLatin1Char('?');
    }
    return shown;
}

}  // namespace comm
