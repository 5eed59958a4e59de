// Values bound to statements and read back as they were stored: texts, dates, Singles, Booleans,
// and only nullptr as Null.
#include <gtest/gtest.h>

#include <QDate>
#include <QTime>
#include <optional>

#include "platform/database/Database.h"
#include "runtime/OleDate.h"
#include "tests/platform/DatabaseFixture.h"

using platform::Database;
using platform::DbParam;

// Both rows go in through bound parameters and are read back by column name; the null row checks
// that each reader falls back to its default only on Null.
TEST_F(DatabaseFile, ValuesRoundTripThroughBoundParameters) {
    const Database db = Database::open(path());
    const rt::OleDate date = *rt::OleDate::fromCivil(2026, 12, 10, 13, 51, 14);
    // Quotes, a semicolon and a comment marker: bound as a parameter, this text is stored as it
    // stands and Log_head is still there to be read.
    const QString name = QStringLiteral("O'Brien's \"log\"; Drop Table Log_head; --");
    db.exec("Insert Into Log_head (SeqNo, Names, Dates, Gas1Full, Gas1Enable) Values (?,?,?,?,?)",
            {1, name, date, 20.9f, true});
    db.exec("Insert Into Log_head (SeqNo, Names, Dates, Gas1Full, Gas1Enable) Values (?,?,?,?,?)",
            {2, nullptr, rt::OleDate(-101), nullptr, false});
    const platform::ResultSet r = db.query("Select * From Log_head Order By SeqNo");
    ASSERT_EQ(r.rowCount(), 2);
    EXPECT_EQ(r.text(0, "Names"), name);
    EXPECT_EQ(r.date(0, "Dates"), date);
    EXPECT_EQ(r.single(0, "Gas1Full"), 20.9f);
    // 20.9f widened to double is about 20.8999996, so an exact 20.9 here means the value is read
    // from its stored text.
    EXPECT_EQ(r.doubleValue(0, "Gas1Full"), 20.9);  // the Single's text, not its binary
    EXPECT_TRUE(r.boolean(0, "gas1enable"));        // columns by any case
    EXPECT_TRUE(r.isNull(1, "Names"));
    // Names is Null in row 2, so the given fallback "*" is returned.
    EXPECT_EQ(r.text(1, "Names", "*"), "*");
    EXPECT_EQ(r.single(1, "Gas1Full", -101.0f), -101.0f);
    EXPECT_EQ(r.date(1, "Dates").value(), -101.0);
    // A stored false is not Null, so the default true is not used.
    EXPECT_FALSE(r.boolean(1, "Gas1Enable", true));
    EXPECT_EQ(r.longValue(5, "SeqNo", 7), 7);    // no such row
    EXPECT_EQ(r.longValue(0, "Nothing", 7), 7);  // no such column
    // Text compares without regard to case, dates in order.
    EXPECT_EQ(db.query("Select SeqNo From Log_head Where Names = ?", {name.toUpper()}).rowCount(),
              1);
    // Row 1's date equals the bound date and is not less than it, so only row 2 matches.
    EXPECT_EQ(db.query("Select SeqNo From Log_head Where Dates < ?", {date}).longValue(0, "SeqNo"),
              2);
}

// Four forms of empty text, null QString included, each bind as empty text; only nullptr binds as
// Null.
TEST_F(DatabaseFile, EmptyTextsBindAsEmptyTextAndOnlyNullptrAsNull) {
    const Database db = Database::open(path());
    const struct {
        DbParam value;
        bool null;
    } cases[] = {{QString(), false},
                 {QStringLiteral(""), false},
                 {"", false},
                 {QString().trimmed(), false},
                 {nullptr, true}};
    int32_t seqNo = 0;
    for (const auto& c : cases) {
        db.exec("Insert Into Log_head (SeqNo, Names) Values (?,?)", {++seqNo, c.value});
        const platform::ResultSet r = db.query("Select Names From Log_head Where SeqNo=?", {seqNo});
        EXPECT_EQ(r.isNull(0, "Names"), c.null) << seqNo;
    }
    // Row 5 holds Null, which never equals '', so exactly the four empty-text rows match.
    EXPECT_EQ(db.query("Select SeqNo From Log_head Where Names=?", {QString()}).rowCount(), 4);
}

// Stored dates are read as the general parse of their form reads them, the odd ones included.
TEST(DbDateText, ReadsAsTheGeneralParseOfItsForm) {
    // The reference accepts only exactly 19 characters with a space at index 10 and a valid date
    // and time, so "2024-05-31 24:00:00" and "2023-02-29 10:00:00" give nullopt.
    const auto generalParse = [](const QString& text) -> std::optional<rt::OleDate> {
        if (text.size() != 19 || text.at(10) != QLatin1Char(' ')) return std::nullopt;
        const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
        if (!date.isValid() || !time.isValid()) return std::nullopt;
        return rt::OleDate::fromDateTime(date, time);
    };
    QStringList texts = {
        "2024-05-31 14:45:09",
        "2024-02-29 00:00:00",
        "2023-02-29 10:00:00",
        "2024-13-01 10:00:00",
        "2024-00-10 10:00:00",
        "2024-05-00 10:00:00",
        "2024-05-31 24:00:00",
        "2024-05-31 23:60:00",
        "2024-05-31 23:59:60",
        "0000-01-01 00:00:00",
        "0100-01-01 00:00:00",
        "9999-12-31 23:59:59",
        "1899-12-30 12:00:00",
        "2024-05-31T14:45:09",
        "2024/05/31 14:45:09",
        "2024-5-31  14:45:09",
        "2024-05-31 4:45:09 ",
        "+024-05-31 14:45:09",
        "２０２４-05-31 14:45:09",
        "2024-05-31 14:45",
        "",
        "45000.5",
    };
    // 115 further dates from 2023-01-01, every seventh day; day 7 gives "2023-01-08 07:07:49".
    for (int day = 0; day < 800; day += 7)
        texts << QDate(2023, 1, 1).addDays(day).toString("yyyy-MM-dd") +
                     QStringLiteral(" %1:%2:%3")
                         .arg(day % 24, 2, 10, QLatin1Char('0'))
                         .arg(day % 60, 2, 10, QLatin1Char('0'))
                         .arg((day * 7) % 60, 2, 10, QLatin1Char('0'));
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        // dateOfDbText must match the reference on every text, nullopt included for each form it
        // rejects.
        EXPECT_EQ(platform::dateOfDbText(text), generalParse(text));
    }
}
