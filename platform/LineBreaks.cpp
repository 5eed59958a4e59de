#include "platform/LineBreaks.h"

#include <QTextBoundaryFinder>

namespace platform {

namespace {

bool separatesPathNames(QChar c) {
    return c == u'/' || c == u'\\';
}

// Whether the character at `at` is a hyphen inside a path: in a run of characters without
// spaces that holds a "/" or a "\".
bool hyphenInPath(QStringView text, qsizetype at) {
    if (text[at] != u'-') return false;
    for (qsizetype i = at; i >= 0 && !text[i].isSpace(); --i)
        if (separatesPathNames(text[i])) return true;
    for (qsizetype i = at; i < text.size() && !text[i].isSpace(); ++i)
        if (separatesPathNames(text[i])) return true;
    return false;
}

}  // namespace

QList<qsizetype> LineBreaks(QStringView paragraph) {
    QList<qsizetype> breaks;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, paragraph);
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < paragraph.size();
         at = finder.toNextBoundary()) {
        if (hyphenInPath(paragraph, at - 1)) continue;
        breaks.append(at);
    }
    return breaks;
}

}  // namespace platform
