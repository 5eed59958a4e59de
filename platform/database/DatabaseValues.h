#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <cstdint>
#include <optional>

#include "runtime/OleDate.h"

// The one form each kind of value has in the database, whichever store writes it and whichever
// search looks for it: a value is bound as DbParam makes it, a date read back as it was written.
namespace platform {

// A value bound to a statement: texts as they are (an empty text as '', never NULL), dates as
// ISO text to the second, Booleans as 1/0, a Single as the double of its 7-digit text (20.9f is
// stored as 20.9). Only nullptr binds SQL NULL.
class DbParam {
  public:
    DbParam(std::nullptr_t) {}
    DbParam(const QString& text);
    DbParam(const char* text) : DbParam(QString::fromUtf8(text)) {}
    DbParam(bool b) : value_(b ? 1 : 0) {}
    DbParam(int16_t n) : value_(static_cast<int>(n)) {}
    DbParam(int32_t n) : value_(n) {}
    DbParam(int64_t n) : value_(static_cast<qlonglong>(n)) {}
    DbParam(float f);
    DbParam(double d) : value_(d) {}
    DbParam(rt::OleDate date);

    const QVariant& value() const { return value_; }

  private:
    QVariant value_;  // a null QVariant binds SQL NULL
};

// The ISO text a date is stored as, and back (nullopt for text that is no such date).
QString dbDateText(rt::OleDate date);
std::optional<rt::OleDate> dateOfDbText(const QString& text);

// "Insert Into table(columns) Values (?,...)" for bound values.
QString InsertStatement(const QString& table, const QStringList& columns);

}  // namespace platform
