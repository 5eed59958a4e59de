/*
 * Every getter reads through value(), which gives an invalid QVariant for a row or column out of
 * range, so a missing cell is handled the same way as Null and yields the fallback. In strict
 * mode, numbers go through the runtime conversions, which raise on overflow. In lenient mode,
 * blank text counts as no value. A number is rounded half to even and must fall within the target
 * type's range. Any other value records its (row, column) pair in the mutable `unreadable_` set
 * and yields the fallback, which is why const getters can record cells.
 */
#include "platform/ResultSet.h"

#include <climits>
#include <cmath>
#include <limits>

#include "platform/database/DatabaseValues.h"
#include "runtime/Convert.h"
#include "runtime/RuntimeError.h"

namespace platform {

namespace {

// Text with nothing in it stands for no value, as Null does.
bool isBlank(const QVariant& v) {
    // Only text can be blank: a string of just spaces counts, while a numeric zero does not.
    return v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

// The number a value holds; nullopt for text that is no number.
std::optional<double> numberOf(const QVariant& v) {
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// The whole number of that range a stored number rounds to (half to even, as the
// conversions do); nullopt beyond it.
std::optional<double> roundedWithin(double d, double lowest, double highest) {
    // NaN and infinities are refused before rounding. For example, 2.5 gives 2 and 3.5 gives 4,
    // but 32767.5 rounds to 32768, which is out of range for an Integer, so the result is nullopt.
    if (!std::isfinite(d)) return std::nullopt;
    const double r = rt::RoundHalfEven(d);
    return r >= lowest && r <= highest ? std::optional<double>(r) : std::nullopt;
}

}  // namespace

ResultSet::ResultSet(QStringList columns, std::vector<std::vector<QVariant>> rows)
    : columns_(std::move(columns)), rows_(std::move(rows)) {}

// The flag is set before the move, so the set that is handed back reads leniently.
ResultSet ResultSet::lenient() && {
    lenient_ = true;
    return std::move(*this);
}

bool ResultSet::unreadableIn(int row) const {
    // Pairs sort by row, then column, and {row, INT_MIN} sorts before every cell of that row. The
    // lower bound is therefore the row's first unreadable cell, if it has one. With {(2,0),(3,1)},
    // row 3 finds (3,1), while row 1 lands on (2,0) and is false.
    const auto first = unreadable_.lower_bound({row, INT_MIN});
    return first != unreadable_.end() && first->first == row;
}

bool ResultSet::unreadable(int row, const QString& name) const {
    return unreadable_.count({row, column(name)}) > 0;
}

template <class T>
T ResultSet::unreadableValue(int row, const QString& name, T fallback, int error) const {
    return unreadableValue(row, column(name), fallback, error);
}

template <class T>
T ResultSet::unreadableValue(int row, int c, T fallback, int error) const {
    // A strict set raises here instead of recording the cell.
    if (!lenient_) throw rt::RuntimeError(error);
    unreadable_.insert({row, c});
    return fallback;
}

int ResultSet::column(const QString& name) const {
    // Readers name a column mostly as the schema spells it: found at once, without the
    // comparison of every name in both cases that a reader of many rows would pay each time.
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i] == name) return i;
    // This second pass runs only when no exact match exists; among names that differ only in case,
    // the first one wins.
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant ResultSet::value(int row, const QString& name) const {
    return value(row, column(name));
}

QVariant ResultSet::value(int row, int c) const {
    if (row < 0 || row >= rowCount() || c < 0 || c >= columnCount()) return QVariant();
    return rows_[row][c];
}

bool ResultSet::isNull(int row, const QString& name) const {
    return value(row, name).isNull();
}

QString ResultSet::text(int row, const QString& name, const QString& fallback) const {
    return text(row, column(name), fallback);
}

QString ResultSet::text(int row, int c, const QString& fallback) const {
    const QVariant v = value(row, c);
    return v.isNull() ? fallback : v.toString();
}

int32_t ResultSet::longValue(int row, const QString& name, int32_t fallback) const {
    return longValue(row, column(name), fallback);
}

int32_t ResultSet::longValue(int row, int c, int32_t fallback) const {
    const QVariant v = value(row, c);
    if (v.isNull()) return fallback;
    const std::optional<double> d = numberOf(v);
    // Strict mode gives the fallback for text that is not a number; any other number goes to CLng,
    // which raises when it is out of range.
    if (!lenient_) return d ? rt::CLng(*d) : fallback;
    if (isBlank(v)) return fallback;
    // For example, "3000000000" parses as 3e9, which is above INT32_MAX, so the cell is recorded
    // as unreadable.
    if (const auto r = d ? roundedWithin(*d, INT32_MIN, INT32_MAX) : std::nullopt)
        return static_cast<int32_t>(*r);
    return unreadableValue(row, c, fallback, rt::ErrOverflow);
}

int16_t ResultSet::integer(int row, const QString& name, int16_t fallback) const {
    const QVariant v = value(row, name);
    if (v.isNull()) return fallback;
    const std::optional<double> d = numberOf(v);
    if (!lenient_) return d ? rt::CInt(*d) : fallback;
    if (isBlank(v)) return fallback;
    if (const auto r = d ? roundedWithin(*d, INT16_MIN, INT16_MAX) : std::nullopt)
        return static_cast<int16_t>(*r);
    return unreadableValue(row, name, fallback, rt::ErrOverflow);
}

std::optional<int64_t> ResultSet::wholeNumber(int row, const QString& name) const {
    return wholeNumber(row, column(name));
}

std::optional<int64_t> ResultSet::wholeNumber(int row, int c) const {
    const QVariant v = value(row, c);
    if (v.isNull()) return std::nullopt;
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    // A Double is accepted here only if converting back reproduces it exactly, so a fractional
    // value falls through and is refused below.
    if (ok && (v.typeId() != QMetaType::Double || v.toDouble() == static_cast<double>(n)))
        return static_cast<int64_t>(n);
    // A whole number kept as a Double, within the range where a Double holds every one.
    const std::optional<double> d = numberOf(v);
    // 2^53 is the largest magnitude up to which a Double holds every whole number.
    if (d && std::isfinite(*d) && std::trunc(*d) == *d && std::abs(*d) <= 9007199254740992.0)
        return static_cast<int64_t>(*d);
    return std::nullopt;
}

double ResultSet::doubleValue(int row, const QString& name, double fallback) const {
    const QVariant v = value(row, name);
    if (v.isNull()) return fallback;
    const std::optional<double> d = numberOf(v);
    if (!lenient_) return d ? *d : fallback;
    if (isBlank(v)) return fallback;
    if (d && std::isfinite(*d)) return *d;
    return unreadableValue(row, name, fallback, rt::ErrOverflow);
}

float ResultSet::single(int row, const QString& name, float fallback) const {
    // In strict mode the value is narrowed without a range check.
    if (!lenient_) return static_cast<float>(doubleValue(row, name, fallback));
    const double d = doubleValue(row, name, fallback);
    // A lenient doubleValue is finite or the fallback, so this check catches only values beyond
    // float's range.
    if (std::abs(d) <= std::numeric_limits<float>::max()) return static_cast<float>(d);
    return unreadableValue(row, name, fallback, rt::ErrOverflow);
}

bool ResultSet::boolean(int row, const QString& name, bool fallback) const {
    const QVariant v = value(row, name);
    if (v.isNull()) return fallback;
    const std::optional<double> d = numberOf(v);
    if (!lenient_) return d ? *d != 0.0 : fallback;
    if (isBlank(v)) return fallback;
    if (d) return *d != 0.0;
    return unreadableValue(row, name, fallback, rt::ErrTypeMismatch);
}

rt::OleDate ResultSet::date(int row, const QString& name, rt::OleDate fallback) const {
    const QVariant v = value(row, name);
    if (v.isNull()) return fallback;
    // A number is never a date's text: it is not made text to be looked at.
    const int type = v.typeId();
    // Text of any other type that parses as a database date is taken before it is tried as a
    // number of days.
    if (type != QMetaType::Double && type != QMetaType::LongLong && type != QMetaType::Int)
        if (const auto d = dateOfDbText(v.toString())) return *d;
    const std::optional<double> days = numberOf(v);
    if (!lenient_) return days ? rt::OleDate(*days) : fallback;
    if (isBlank(v)) return fallback;
    // A number of days outside the OleDate range is recorded as unreadable, not turned into a
    // date.
    if (days && rt::OleDate::inDateRange(*days)) return rt::OleDate(*days);
    return unreadableValue(row, name, fallback, rt::ErrOverflow);
}

rt::OleDate ResultSet::requiredDate(int row, const QString& name) const {
    const int c = column(name);
    const QVariant v = value(row, c);
    // The bounds checks mean that only an existing cell is recorded. A missing column or row falls
    // through to date() and yields its fallback.
    if (lenient_ && c >= 0 && row >= 0 && row < rowCount() && (v.isNull() || isBlank(v)))
        return unreadableValue(row, c, rt::OleDate(), rt::ErrInvalidNull);
    return date(row, name);
}

}  // namespace platform
