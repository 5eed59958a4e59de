/*
 * Checks that LibraryKey reads a key text as its kind, grouping level, log kind, number and seqNo,
 * that its factory methods build the same texts, and that a text of any other shape reads as the
 * empty key. keysTheTreeMakes builds a table of texts with what each must read as, and the first
 * test checks every accessor against it. The second test builds keys with root, grouping,
 * kindNode, download and unreadableKind and compares them with parsed texts. The third test lists
 * texts of wrong shape, and each must give a default LibraryKey whose text is empty.
 */
#include <gtest/gtest.h>

#include <optional>

#include "mainwindow/library/LibraryKey.h"

// Every key the library's tree and list make is read back as what it stands for, and made
// again as the same text; a text of any other shape stands for nothing.

namespace {

using library::Kinds;
using library::Level;
using library::LibraryKey;
using Kind = LibraryKey::Kind;

// One expected reading of a key text: text is the input, and each nullopt or null QChar field is a
// part that text does not carry.
struct Row {
    QString text;
    Kind kind;
    std::optional<Level> level;
    QChar kindLetter;  // of the kind node's or download's kind (none: no kind)
    // number is the leading value read as 64 bits. seqNo is expected only when that value also
    // fits 32 bits: "2147483647 H" has one, but "2147483648 G" and "-2147483649 V" do not.
    std::optional<int64_t> number;
    std::optional<int32_t> seqNo;
};

// Joins grouping values with library::ValueSeparator, the separator that chained grouping keys put
// between the values of their levels.
QString chain(std::initializer_list<const char*> texts) {
    QStringList parts;
    for (const char* t : texts)
        parts << QString::fromUtf8(t);
    return parts.join(library::ValueSeparator);
}

std::vector<Row> keysTheTreeMakes() {
    // The full four-level path, reused as the prefix of the kind nodes added below.
    const QString folder = chain({"A1", "S1", "U1", "05/26"});
    std::vector<Row> rows = {
        {"0 #", Kind::Root, std::nullopt, QChar(), std::nullopt, std::nullopt},
        // Each grouping level, first under the root and chained under the levels above.
        {"A1 S", Kind::Grouping, Level::Serial, QChar(), std::nullopt, std::nullopt},
        {"S1 T", Kind::Grouping, Level::Station, QChar(), std::nullopt, std::nullopt},
        {"U1 U", Kind::Grouping, Level::User, QChar(), std::nullopt, std::nullopt},
        {"05/26 M", Kind::Grouping, Level::Folder, QChar(), std::nullopt, std::nullopt},
        {chain({"A1", "S1"}) + " T", Kind::Grouping, Level::Station, QChar(), std::nullopt,
         std::nullopt},
        {chain({"A1", "S1", "U1"}) + " U", Kind::Grouping, Level::User, QChar(), std::nullopt,
         std::nullopt},
        {folder + " M", Kind::Grouping, Level::Folder, QChar(), std::nullopt, std::nullopt},
        // Grouping texts with blanks, one that ends as a key's letter would.
        {"John Doe U", Kind::Grouping, Level::User, QChar(), std::nullopt, std::nullopt},
        {"A S S", Kind::Grouping, Level::Serial, QChar(), std::nullopt, std::nullopt},
        // The download that cannot be opened for its kind, and those beyond a Long.
        {"17 Z", Kind::UnreadableKind, std::nullopt, QChar(), 17, 17},
        {"2147483648 G", Kind::Download, std::nullopt, QLatin1Char('I'), 2147483648LL,
         std::nullopt},
        {"-2147483649 V", Kind::Download, std::nullopt, QLatin1Char('E'), -2147483649LL,
         std::nullopt},
        {"9223372036854775807 Z", Kind::UnreadableKind, std::nullopt, QChar(),
         9223372036854775807LL, std::nullopt},
        {"2147483647 H", Kind::Download, std::nullopt, QLatin1Char('D'), 2147483647, 2147483647},
    };
    // For each kind there are three keys: a kind node under the full path, one under a lone
    // folder, and download 42. The download ends in downloadLetter, yet its logKind is expected to
    // be the kind itself, so each downloadLetter must lead back to one kind.
    for (const library::KindInfo& kind : Kinds()) {
        rows.push_back({folder + ' ' + kind.letter, Kind::LogKind, std::nullopt, kind.letter,
                        std::nullopt, std::nullopt});
        rows.push_back({QStringLiteral("05/26 ") + kind.letter, Kind::LogKind, std::nullopt,
                        kind.letter, std::nullopt, std::nullopt});
        rows.push_back({QStringLiteral("42 ") + kind.downloadLetter, Kind::Download, std::nullopt,
                        kind.letter, 42, 42});
    }
    return rows;
}

TEST(LibraryKey, EveryKeyTheTreeMakesIsReadAsWhatItStandsFor) {
    for (const Row& row : keysTheTreeMakes()) {
        SCOPED_TRACE(row.text.toStdString());
        const LibraryKey key = LibraryKey::parse(row.text);
        EXPECT_EQ(key.kind(), row.kind);
        EXPECT_EQ(key.level(), row.level);
        // The key's letter is always the text's last character, even for "A S S", where the value
        // itself ends in a level's letter.
        EXPECT_EQ(key.letter(), row.text.back());
        const library::KindInfo* kind = key.logKind();
        EXPECT_EQ(kind ? kind->letter : QChar(), row.kindLetter);
        EXPECT_EQ(key.number(), row.number);
        EXPECT_EQ(key.seqNo(), row.seqNo);
        EXPECT_EQ(key.isRoot(), row.kind == Kind::Root);
        // Root, Grouping and LogKind count as nodes, and Download and UnreadableKind as downloads,
        // so a row of kind None is neither.
        EXPECT_EQ(key.isNode(), row.kind == Kind::Root || row.kind == Kind::Grouping ||
                                    row.kind == Kind::LogKind);
        EXPECT_EQ(key.isDownload(), row.kind == Kind::Download || row.kind == Kind::UnreadableKind);
        EXPECT_EQ(key.text(), row.text);
        // Parsing the text a key gives back must yield an equal key, so the printed form loses
        // nothing.
        EXPECT_EQ(LibraryKey::parse(key.text()), key);
    }
}

// The keys the tree and the list make are those read back.
TEST(LibraryKey, TheKeysMadeAreTheTextsRead) {
    const LibraryKey root = LibraryKey::root();
    const LibraryKey serial = LibraryKey::grouping(root, Level::Serial, "A1");
    const LibraryKey station = LibraryKey::grouping(serial, Level::Station, "S1");
    const LibraryKey user = LibraryKey::grouping(station, Level::User, "U1");
    const LibraryKey folder = LibraryKey::grouping(user, Level::Folder, "05/26");
    // A grouping under the root is its value, a blank and the level's letter. Under another
    // grouping, the parent's values come first, joined by the separator.
    EXPECT_EQ(root.text(), "0 #");
    EXPECT_EQ(serial.text(), "A1 S");
    EXPECT_EQ(station.text(), chain({"A1", "S1"}) + " T");
    EXPECT_EQ(folder.text(), chain({"A1", "S1", "U1", "05/26"}) + " M");
    EXPECT_EQ(LibraryKey::grouping(root, Level::Folder, "05/26").text(), "05/26 M");
    for (const library::KindInfo& kind : Kinds()) {
        const LibraryKey node = LibraryKey::kindNode(folder, kind);
        // A kind node is the folder's text with its final level letter "M" (chopped(1)) replaced
        // by the kind's letter.
        EXPECT_EQ(node, LibraryKey::parse(folder.text().chopped(1) + kind.letter));
        EXPECT_EQ(node.logKind(), &kind);
        // 2147483648 is beyond 32 bits, so download must keep the full 64-bit number in its text.
        const LibraryKey download = LibraryKey::download(2147483648LL, kind);
        EXPECT_EQ(download.text(), QStringLiteral("2147483648 ") + kind.downloadLetter);
        EXPECT_EQ(download, LibraryKey::parse(download.text()));
    }
    EXPECT_EQ(LibraryKey::unreadableKind(17).text(), "17 Z");
    EXPECT_EQ(LibraryKey::unreadableKind(17), LibraryKey::parse("17 Z"));
    // Serial "A1" with station "23" and serial "A12" with station "3" are two keys.
    EXPECT_NE(
        LibraryKey::grouping(LibraryKey::grouping(root, Level::Serial, "A1"), Level::Station, "23"),
        LibraryKey::grouping(LibraryKey::grouping(root, Level::Serial, "A12"), Level::Station,
                             "3"));
}

// These texts have a root number other than 0, no value, a missing or trailing blank, an unknown,
// doubled or lowercase letter, a fraction, an extra part, or a number above 9223372036854775807.
TEST(LibraryKey, AMalformedTextStandsForNothing) {
    for (const char* text :
         {"", "#", "0#", " #", "S", " S", "AS", "5 #", "0 # ", "12 Y", "12 GG", "12 g", "abc G",
          "1.5 K", "12 x Z", "99999999999999999999 G", "12 G ", "A1 S "}) {
        SCOPED_TRACE(text);
        const LibraryKey key = LibraryKey::parse(QString::fromUtf8(text));
        EXPECT_EQ(key.kind(), Kind::None);
        EXPECT_FALSE(key.isNode());
        EXPECT_FALSE(key.isDownload());
        EXPECT_EQ(key.logKind(), nullptr);
        EXPECT_EQ(key.number(), std::nullopt);
        EXPECT_EQ(key.text(), QString());
        EXPECT_EQ(key, LibraryKey());
    }
}

}  // namespace
