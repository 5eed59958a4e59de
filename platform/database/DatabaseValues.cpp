#include "platform/database/DatabaseValues.h"

#include <QDate>
#include <QTime>

#include "runtime/Convert.h"

namespace platform {

// The driver binds a null QString as SQL NULL, and an empty text often is one: a row written
// with an empty name would then not be found by a search for ''.
DbParam::DbParam(const QString& text) : value_(text.isNull() ? QStringLiteral("") : text) {}

DbParam::DbParam(float f) : value_(rt::SingleToDouble(f)) {}

DbParam::DbParam(rt::OleDate date) : value_(dbDateText(date)) {}

QString dbDateText(rt::OleDate date) {
    return date.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

namespace {

// The date and time of text of exactly the stored form, digits where digits go; nullopt for
// any other text (which the general parse reads).
std::optional<rt::OleDate> storedFormDate(const QString& text) {
    static constexpr char form[] = "dddd-dd-dd dd:dd:dd";
    const QChar* c = text.constData();
    for (int i = 0; i < 19; ++i) {
        const char16_t u = c[i].unicode();
        if (form[i] == 'd' ? (u < u'0' || u > u'9') : u != char16_t(form[i])) return std::nullopt;
    }
    const auto number = [c](int at, int digits) {
        int n = 0;
        for (int i = at; i < at + digits; ++i)
            n = n * 10 + (c[i].unicode() - u'0');
        return n;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return rt::OleDate::fromDateTime(date, time);
}

}  // namespace

std::optional<rt::OleDate> dateOfDbText(const QString& text) {
    if (text.size() != 19 || text.at(10) != QLatin1Char(' ')) return std::nullopt;
    // Every date the program stores has this form: read without the general parser's cost.
    if (const auto stored = storedFormDate(text)) return stored;
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss"));
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return rt::OleDate::fromDateTime(date, time);
}

QString InsertStatement(const QString& table, const QStringList& columns) {
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("Insert Into %1(%2) Values (%3);")
        .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

}  // namespace platform
