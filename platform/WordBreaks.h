#pragma once

// Where a line of a box or of the status log may wrap. The toolkit wraps Japanese between any two
// characters, so a word can be split over two lines ("くださ" / "い。"), and it wraps a file
// path after any hyphen of a folder's name. A text to be shown is given invisible word joiners
// (U+2060) where a wrap would split a word: inside a Japanese phrase (a run of kanji, katakana
// or Latin letters with the kana that follow it), and after a hyphen inside a path. A phrase
// starts after its kana or after a comma, a full stop or a closing bracket, before an opening
// bracket, and at a space; that is where a line may wrap. What the user reads is unchanged.

#include <QString>

namespace platform {

// The text with word joiners wherever a wrap would split a word.
QString KeepWordsWhole(const QString& text);

// The text without those joiners: what is compared, copied or written out.
QString WithoutWordJoiners(const QString& text);

}  // namespace platform
