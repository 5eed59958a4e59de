// The rows of a query as the getters read them: strictly, or leniently with what cannot be read
// remembered; handed over one by one as the whole result reads them.
#include <gtest/gtest.h>

#include <QStringList>
#include <optional>
#include <string>
#include <vector>

#include "platform/database/Database.h"
#include "runtime/RuntimeError.h"
#include "tests/platform/DatabaseFixture.h"

using platform::Database;

TEST_F(DatabaseFile, StoredValuesBeyondTheirTypeAreUnreadableWhenReadLeniently) {
    const Database db = Database::open(path());
    // Each stored value as the lenient getter of its type reads it, with the fallback 7 (a
    // date: day 7) when it cannot be read; the strict getters raise error 6 or keep to the
    // fallback as before.
    struct Case {
        // The literal is spliced into the Insert unquoted, so a text value carries its own quotes,
        // as in "'12'".
        const char* stored;  // an SQL literal
        const char* as;
        double read;
        // What the lenient result reports for the cell, for its row and for the whole result
        // alike; the strict result never reports it.
        bool unreadable;
        int strictError;  // 0: the strict getter reads it too
    };
    const std::vector<Case> cases = {
        {"2147483647", "long", 2147483647, false, 0},
        {"2147483648", "long", 7, true, rt::ErrOverflow},
        {"-4294967296", "long", 7, true, rt::ErrOverflow},
        {"1e300", "long", 7, true, rt::ErrOverflow},
        {"'12'", "long", 12, false, 0},
        {"'abc'", "long", 7, true, 0},
        {"' '", "long", 7, false, 0},
        {"32767", "integer", 32767, false, 0},
        {"70000", "integer", 7, true, rt::ErrOverflow},
        {"3.4e38", "single", 3.4e38f, false, 0},
        {"1e300", "single", 7, true, 0},
        {"9e999", "double", 7, true, 0},
        {"'x'", "boolean", 7, true, 0},
        {"45000.5", "date", 45000.5, false, 0},
        {"1e300", "date", 7, true, 0},
        {"'2026-13-45 00:00:00'", "date", 7, true, 0},
    };
    // Counts up with each case, so every Insert makes a new row and the Select reads back only the
    // row just inserted.
    int seqNo = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " as " + c.as);
        db.exec(QStringLiteral("Insert Into Log_head (SeqNo, Gas1Full) Values (%1, %2)")
                    .arg(++seqNo)
                    .arg(QString::fromLatin1(c.stored)));
        const QString sql = QStringLiteral("Select * From Log_head Where SeqNo = %1").arg(seqNo);
        const QString as = QString::fromLatin1(c.as);
        // Maps each getter onto a double so one comparison serves every type: a boolean read as
        // its fallback true gives 7, like the others' fallback, and a date gives its day number
        // through value().
        const auto read = [&as](const platform::ResultSet& r) -> double {
            if (as == "long") return r.longValue(0, "Gas1Full", 7);
            if (as == "integer") return r.integer(0, "Gas1Full", 7);
            if (as == "single") return r.single(0, "Gas1Full", 7);
            if (as == "double") return r.doubleValue(0, "Gas1Full", 7);
            if (as == "boolean") return r.boolean(0, "Gas1Full", true) ? 7 : 0;
            return r.date(0, "Gas1Full", rt::OleDate(7)).value();
        };
        const platform::ResultSet lenient = db.query(sql).lenient();
        // Traced: '12' as long reads 12 and is readable, while ' ' gives the fallback 7 yet is not
        // marked unreadable, so the fallback alone does not mean the value was unreadable.
        EXPECT_EQ(read(lenient), c.read);
        EXPECT_EQ(lenient.unreadable(0, "Gas1Full"), c.unreadable);
        EXPECT_EQ(lenient.unreadableIn(0), c.unreadable);
        EXPECT_EQ(lenient.anyUnreadable(), c.unreadable);
        // Names was never set in these rows, and an unset column is not unreadable.
        EXPECT_FALSE(lenient.unreadable(0, "Names"));
        const platform::ResultSet strict = db.query(sql);
        // Only the long and integer overflows raise here; a strict read of 'abc' as long or 1e300
        // as single raises nothing and returns the fallback, so strictError stays 0 for those.
        EXPECT_EQ(errorOf([&] { read(strict); }), c.strictError);
        EXPECT_FALSE(strict.anyUnreadable());
    }
    // A key is read whole, however large.
    db.exec("Insert Into Log_head (SeqNo) Values (4294967296)");
    // The cases used keys 1 to 16, so only the key 4294967296 exceeds 100 and row 0 is that row.
    const platform::ResultSet keys = db.query("Select SeqNo From Log_head Where SeqNo > 100");
    // The key lies past the 32-bit range and still comes back whole as an int64_t; a column the
    // result lacks gives nullopt instead of raising.
    EXPECT_EQ(keys.wholeNumber(0, "SeqNo"), std::optional<int64_t>(4294967296LL));
    EXPECT_EQ(keys.wholeNumber(0, "Nothing"), std::nullopt);
}

TEST_F(DatabaseFile, RowsHandedOverOneByOneReadAsTheWholeResult) {
    const Database db = Database::open(path());
    // With keys above 1, the query yields three rows in key order: 2 (Null name, 1e300), 3 ('a',
    // 12) and 4294967296 (' b ', 'x').
    db.exec(
        "Insert Into Log_head (SeqNo, Names, Gas1Full) Values (3, 'a', 12), (1, 'd', 5), "
        "(4294967296, ' b ', 'x'), (2, Null, 1e300)");
    const QString sql =
        "Select SeqNo, Names, Gas1Full From Log_head Where SeqNo > ? Order By SeqNo";
    // Each row as the getters by name and by place read it, and what they found unreadable.
    const auto describe = [](const platform::ResultSet& r, int row) {
        // Columns are looked up once by name and then read by place, so each line sets reading by
        // name beside reading by place.
        const int names = r.column("NAMES"), full = r.column("Gas1Full"), key = r.column("SeqNo");
        QString line = r.text(row, "Names", "-") + "|" + r.text(row, names, "-") + "|" +
                       QString::number(r.longValue(row, "Gas1Full", 7)) + "|" +
                       QString::number(r.longValue(row, full, 7)) + "|" +
                       QString::number(r.wholeNumber(row, key).value_or(-1)) + "|" +
                       QString::number(r.wholeNumber(row, "SeqNo").value_or(-1)) + "|" +
                       (r.value(row, full) == r.value(row, "Gas1Full") ? "same" : "differs");
        return line + (r.unreadableIn(row) ? "|unreadable" : "");
    };
    for (const bool lenient : {true, false}) {
        SCOPED_TRACE(lenient ? "lenient" : "strict");
        platform::ResultSet whole = db.query(sql, {1});
        if (lenient) whole = std::move(whole).lenient();
        QStringList expected;
        for (int row = 0; row < whole.rowCount(); ++row) {
            // A strict read of 1e300 as long raises, as the first test shows, so row 2's line
            // becomes the error number; catching it lets the remaining rows still be compared.
            try {
                expected << describe(whole, row);
            } catch (const rt::RuntimeError& e) {
                expected << QString::number(e.number());
            }
        }
        QStringList got;
        // Each call hands over a result of one row, read strictly or leniently as the flag says;
        // its lines must match the whole result's, errors included.
        db.forEachRow(sql, {1}, lenient, [&](const platform::ResultSet& row) {
            EXPECT_EQ(row.rowCount(), 1);
            try {
                got << describe(row, 0);
            } catch (const rt::RuntimeError& e) {
                got << QString::number(e.number());
            }
        });
        EXPECT_EQ(got, expected);
        EXPECT_EQ(got.size(), 3);
    }
    // Outside the columns, by place: nothing.
    const platform::ResultSet r = db.query("Select Names From Log_head Where SeqNo = 3");
    // The query has only column 0, so place 1 and place -1 both give a null value rather than
    // raising.
    EXPECT_TRUE(r.value(0, 1).isNull());
    EXPECT_TRUE(r.value(0, -1).isNull());
    EXPECT_EQ(r.text(0, 0), "a");
    // An unknown column in the SQL itself comes out of forEachRow as ErrDatabase.
    EXPECT_EQ(errorOf([&] {
                  db.forEachRow("Select Nothing From Log_head", {}, false,
                                [](const platform::ResultSet&) {});
              }),
              rt::ErrDatabase);
}
