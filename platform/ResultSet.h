#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "runtime/OleDate.h"

// The rows of a query as the program reads them: a getter never fails on Null or on a column
// that is not there (it gives its fallback), and a value its type cannot hold either raises, as
// the conversion does, or, read leniently, shows empty and is remembered as unreadable.
namespace platform {

// The rows of a query, read into memory. Every getter tests for Null and for a missing
// column and gives the default then.
class ResultSet {
  public:
    ResultSet() = default;
    ResultSet(QStringList columns, std::vector<std::vector<QVariant>> rows);

    // The same rows read leniently, as what a download stored is read to be shown: a value
    // that the getter's type cannot hold (a number beyond its range, an infinite number, text
    // that is no number or date) gives the getter's fallback instead of raising, and is
    // remembered as unreadable. Otherwise a number beyond a Long or an Integer raises
    // error 6, as the conversion does.
    ResultSet lenient() &&;
    // Whether a lenient getter met a value it could not read: anywhere, in one cell.
    bool anyUnreadable() const { return !unreadable_.empty(); }
    bool unreadableIn(int row) const;
    bool unreadable(int row, const QString& column) const;
    // `shown`, or an empty text when the cell of `column` could not be read: what a value that
    // cannot be read shows as.
    template <class T>
    T shownIfReadable(int row, const char* column, const T& shown) const {
        return unreadable(row, QString::fromLatin1(column)) ? T(QString()) : shown;
    }

    int rowCount() const { return static_cast<int>(rows_.size()); }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    QStringList columns() const { return columns_; }
    int column(const QString& name) const;  // -1 when absent; names compare case-insensitively

    bool isNull(int row, const QString& column) const;
    QVariant value(int row, const QString& column) const;
    QString text(int row, const QString& column, const QString& fallback = QString()) const;
    int32_t longValue(int row, const QString& column, int32_t fallback = 0) const;
    // The same getters by the column's index (see column()), for a reader of many rows that
    // looks each name up once.
    QVariant value(int row, int column) const;
    QString text(int row, int column, const QString& fallback = QString()) const;
    int32_t longValue(int row, int column, int32_t fallback = 0) const;
    std::optional<int64_t> wholeNumber(int row, int column) const;
    // A Long column read into an Integer (decimal places, sampling flags).
    int16_t integer(int row, const QString& column, int16_t fallback = 0) const;
    // A whole number as stored, 64 bits wide (a key); nullopt for Null, a missing column or
    // a value that is no whole number.
    std::optional<int64_t> wholeNumber(int row, const QString& column) const;
    double doubleValue(int row, const QString& column, double fallback = 0.0) const;
    float single(int row, const QString& column, float fallback = 0.0f) const;
    bool boolean(int row, const QString& column, bool fallback = false) const;
    rt::OleDate date(int row, const QString& column, rt::OleDate fallback = rt::OleDate()) const;
    // A date every row has (a download's start, an event's time), read as date() does; read
    // leniently, one that is Null or blank counts as unreadable too, so that it shows empty and
    // its download is told damaged rather than taken for a default.
    rt::OleDate requiredDate(int row, const QString& column) const;

  private:
    friend class Database;  // hands over the rows of a query one at a time

    // The fallback of a lenient getter for a value it cannot read; a strict one raises `error`.
    template <class T>
    T unreadableValue(int row, const QString& column, T fallback, int error) const;
    template <class T>
    T unreadableValue(int row, int column, T fallback, int error) const;

    QStringList columns_;
    std::vector<std::vector<QVariant>> rows_;
    bool lenient_ = false;
    mutable std::set<std::pair<int, int>> unreadable_;  // row, column
};

}  // namespace platform
