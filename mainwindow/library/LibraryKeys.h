#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <optional>

#include "core/LogKind.h"
#include "core/library/StoredDownloads.h"

namespace library {

// The letters of the library's keys (see LibraryKey.h): each grouping level's and each kind's,
// with what the list shows of them. A grouping node's value chains its parent's value and its
// own text with a unit separator.
inline constexpr QChar ValueSeparator = QChar(0x1F);

// The grouping levels, in their order under the root.
using Level = core::Grouping;

struct LevelInfo {
    Level level;
    QChar letter;    // S, T, U, M
    int headerText;  // the list's first column header over nodes of this level (0: "(MM/YY)")
};
const LevelInfo& InfoOf(Level level);
std::optional<Level> LevelOfLetter(QChar letter);

// The kinds of stored download, in the order their nodes are added under a folder.
struct KindInfo {
    QChar letter;  // of the kind node: I A D E B R X
    core::LogKind logKind;
    int text;              // the kind's name
    QChar downloadLetter;  // of a stored download in the list: G K H V W P Q
    // The picture of a download in the list; none for the trends, whose sampling chooses it.
    const char* image;
};
const std::array<KindInfo, 7>& Kinds();
const KindInfo* KindOfLetter(QChar letter);
const KindInfo* KindOfDownloadLetter(QChar letter);
// The letter of a stored download whose kind cannot be read: listed in its folder, never opened.
inline constexpr QChar UnreadableKindLetter = QLatin1Char('Z');

}  // namespace library
