/*
 * Builds library keys from their parts and reads them back from a control's "value letter" text,
 * so text() of any key made here parses back to an equal key. The letter picks the kind: '#' for
 * the root, a level letter for a grouping node, a kind letter for a kind node, a download letter
 * or the unreadable-kind letter for a stored download; any other shape parses to the None key.
 */
#include "mainwindow/library/LibraryKey.h"

namespace library {

namespace {

const QChar RootLetter = QLatin1Char('#');
const QString RootValue = QStringLiteral("0");
const QChar Blank = QLatin1Char(' ');

}  // namespace

LibraryKey::LibraryKey(Kind kind, QChar letter, QString value)
    : kind_(kind), letter_(letter), value_(std::move(value)) {}

LibraryKey LibraryKey::parse(const QString& text) {
    // The shortest text with a key is one value character, the blank and the letter, as in "0 #";
    // only the blank before the letter is checked, so a value may hold blanks of its own.
    if (text.size() < 3 || text.at(text.size() - 2) != Blank) return {};
    const QChar letter = text.back();
    const QString value = text.left(text.size() - 2);
    if (letter == RootLetter) return value == RootValue ? root() : LibraryKey();
    if (const std::optional<Level> level = LevelOfLetter(letter)) {
        LibraryKey key(Kind::Grouping, letter, value);
        key.level_ = level;
        return key;
    }
    if (KindOfLetter(letter)) return LibraryKey(Kind::LogKind, letter, value);
    const KindInfo* kind = KindOfDownloadLetter(letter);
    if (!kind && letter != UnreadableKindLetter) return {};
    // A value that is no whole number, such as "12a G", stands for nothing; blanks around the
    // number are let through.
    bool whole = false;
    const qlonglong number = value.trimmed().toLongLong(&whole);
    if (!whole) return {};
    // The key is built again from the number, so "007 G" parses to the key whose text is "7 G".
    return kind ? download(number, *kind) : unreadableKind(number);
}

LibraryKey LibraryKey::root() {
    return LibraryKey(Kind::Root, RootLetter, RootValue);
}

LibraryKey LibraryKey::grouping(const LibraryKey& parent, Level level, const QString& text) {
    // Chains values so that serial "A1" and then station "23" give "A1", then "A1" + separator +
    // "23".
    LibraryKey key(Kind::Grouping, InfoOf(level).letter,
                   parent.isRoot() ? text : parent.value_ + ValueSeparator + text);
    key.level_ = level;
    return key;
}

LibraryKey LibraryKey::kindNode(const LibraryKey& folder, const KindInfo& kind) {
    // A kind node takes its folder's value, so the kind nodes of one folder differ only in their
    // letter.
    return LibraryKey(Kind::LogKind, kind.letter, folder.value_);
}

LibraryKey LibraryKey::download(int64_t seqNo, const KindInfo& kind) {
    LibraryKey key(Kind::Download, kind.downloadLetter, QString::number(seqNo));
    key.number_ = seqNo;
    return key;
}

LibraryKey LibraryKey::unreadableKind(int64_t seqNo) {
    LibraryKey key(Kind::UnreadableKind, UnreadableKindLetter, QString::number(seqNo));
    key.number_ = seqNo;
    return key;
}

const KindInfo* LibraryKey::logKind() const {
    if (kind_ == Kind::LogKind) return KindOfLetter(letter_);
    if (kind_ == Kind::Download) return KindOfDownloadLetter(letter_);
    return nullptr;
}

std::optional<int32_t> LibraryKey::seqNo() const {
    // A number such as 3000000000 is kept by number() but has no SeqNo.
    if (!number_ || *number_ < INT32_MIN || *number_ > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(*number_);
}

bool LibraryKey::isNode() const {
    return kind_ == Kind::Root || kind_ == Kind::Grouping || kind_ == Kind::LogKind;
}

QString LibraryKey::text() const {
    if (kind_ == Kind::None) return QString();
    return value_ + Blank + letter_;
}

}  // namespace library
