#pragma once

// Where a line of a text shown to the user may wrap: where the toolkit's line breaking (Unicode's
// rules) allows it, English between words, Japanese between any two characters but never before
// a closing bracket or mark (、。」』）…) or a small kana (ゃ, ッ, ー…), nor after an opening
// one; except after a hyphen inside a file's path, which would cut a folder's name ("qm73-" /
// "data"): a path wraps after its "/" instead. The text itself is never changed, no mark is put
// in it: what the user reads, selects, copies or searches is the text as written, and the widget
// that shows it places its lines at these positions (gui/WrappedDocumentLayout).

#include <QList>
#include <QStringView>

namespace platform {

// The positions in a paragraph before which a new line may begin, in ascending order, between
// its first character and its end (both excluded).
QList<qsizetype> LineBreaks(QStringView paragraph);

}  // namespace platform
