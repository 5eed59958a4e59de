#include <gtest/gtest.h>

#include <QStringList>
#include <vector>

#include "link/RomDumpList.h"

using comm::RomDumpList;

namespace {

// A list whose pages are kept in memory; `refusal` is what the sink says once it refuses.
struct Listing {
    QStringList pages, messages;
    QString refusal;
    RomDumpList list{{[this](const QString& text) { messages << text; }}};

    RomDumpList::Sink sink() {
        return {[this](const QByteArray& page) { pages << QString::fromUtf8(page); },
                [this] { return refusal; }};
    }
    // The list's lines after its header, up to its total time.
    QStringList body() const {
        QStringList lines = pages.mid(1).join(QString()).split("\r\n");
        return lines.mid(0, lines.size() - 3);
    }
};

// The hex of `count` bytes counting up from `first`.
QString bytes(int first, int count) {
    QString hex;
    for (int i = 0; i < count; ++i)
        hex += QStringLiteral("%1").arg((first + i) % 256, 2, 16, QLatin1Char('0')).toUpper();
    return hex;
}

// One page of the list: its 16 lines from `address`, the hex of each given.
QStringList page(int address, const QStringList& lines) {
    QStringList out = {"Adrs   +0 +1 +2 +3 +4 +5 +6 +7  +8 +9 +A +B +C +D +E +F   List Of ASCII   ",
                       QString(74, '-')};
    for (int i = 0; i < 16; ++i)
        out << QStringLiteral("%1 ").arg(address + 16 * i, 6, 16, QLatin1Char('0')).toUpper() +
                   RomDumpList::FormatLine(lines.value(i, QString(32, 'F')));
    out << "";
    return out;
}

QStringList linesOf(const QString& hex) {
    QStringList lines;
    for (int at = 0; at < hex.size(); at += 32)
        lines << hex.mid(at, 32).leftJustified(32, 'F');
    return lines;
}

struct Case {
    const char* name;
    std::vector<std::pair<QString, QString>> blocks;  // number, data
    QStringList body;
    QStringList messages;
};

}  // namespace

// The answer blocks' bytes are listed sixteen to a line at the addresses their block numbers
// give, a page of sixteen lines at a time; a short line and the last page are filled with FF.
TEST(RomDumpList, ListsTheBlocksAPageOfSixteenLinesAtATime) {
    const QString block1 = bytes(0, 128), block2 = bytes(128, 128), block3 = bytes(0, 40);
    const Case cases[] = {
        {"no block", {}, {}, {}},
        {"one block: one page filled",
         {{"1", block1}},
         page(0, linesOf(block1)),
         {"Get Dump 000000-0000FF"}},
        {"two blocks: one full page",
         {{"1", block1}, {"2", block2}},
         page(0, linesOf(block1 + block2)),
         {"Get Dump 000000-0000FF"}},
        {"a block of one line: a page of one line filled",
         {{"1", bytes(0, 16)}},
         page(0, linesOf(bytes(0, 16))),
         {"Get Dump 000000-0000FF"}},
        {"a block short of its lines, at the address of its number",
         {{"3", block3}},
         page(0x100, linesOf(block3)),
         {"Get Dump 000100-0001FF"}},
        {"blocks with no number or no data are passed over",
         {{"x", block1}, {"1", ""}, {"", block1}},
         {},
         {}},
    };
    for (const Case& c : cases) {
        Listing l;
        l.list.begin(l.sink(), "EP");
        for (const auto& [number, data] : c.blocks)
            l.list.take(number, data);
        l.list.finish("00:01:02");
        l.list.end();
        EXPECT_EQ(l.body(), c.body) << c.name;
        EXPECT_EQ(l.messages, c.messages) << c.name;
        EXPECT_TRUE(
            l.pages.first().startsWith(";\tQM-73 Data Logger Program\r\n;\tFlush ROM "
                                       "Dump (EP) List"))
            << c.name;
        EXPECT_EQ(l.pages.last(), "\r\n;\tTotal Download Time = 00:01:02\r\n") << c.name;
    }
}

// Once the sink has refused a page, the next page raises the failure instead of being handed
// on; the failure kept for the read is raised once.
TEST(RomDumpList, APageAfterTheSinkRefusedOneRaisesTheFailure) {
    Listing l;
    l.list.begin(l.sink(), "EF");
    l.list.take("1", bytes(0, 128));
    l.refusal = "Cannot write Dump.dat: No space left on device";
    try {
        l.list.take("2", bytes(128, 128));
        FAIL() << "no error raised";
    } catch (const RomDumpList::FileError& e) {
        EXPECT_EQ(e.number(), rt::ErrPathAccess);
        EXPECT_EQ(e.description(), l.refusal);
        l.list.fail(e);
    }
    EXPECT_EQ(l.pages.size(), 1);  // the header alone
    EXPECT_THROW(l.list.raiseFailure(), rt::RuntimeError);
    EXPECT_NO_THROW(l.list.raiseFailure());
    // After the read, blocks go nowhere.
    l.list.end();
    l.list.take("1", bytes(0, 256));
    EXPECT_EQ(l.pages.size(), 1);
}
