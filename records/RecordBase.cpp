/*
 * Implements the header that every record shares. Its fields are read and written by GasBaseInfo
 * number, but only those whose bit is set in the caller's mask. A failed line marks the record,
 * and the first trend-file error is kept until the store raises it. HeadToAddTo picks the stored
 * head that new rows join.
 */
#include "records/RecordBase.h"

#include "core/ModMain.h"
#include "platform/database/Database.h"
#include "runtime/Convert.h"
#include "runtime/RuntimeError.h"

namespace records {

namespace {

// Resource text number of the message that refuses a store whose heads all lie beyond a Long.
enum Text : int {
    TextHeadBeyondALong = 5841,
};

}  // namespace

int32_t HeadToAddTo(const platform::ResultSet& heads, const QString& serialNo,
                    const QString& userID) {
    // The first row with a whole SeqNo inside the 32-bit range wins. For example, keys 5000000000
    // and 7 in that order give 7.
    for (int row = 0; row < heads.rowCount(); ++row) {
        const std::optional<int64_t> key = heads.wholeNumber(row, QStringLiteral("SeqNo"));
        if (key && *key >= INT32_MIN && *key <= INT32_MAX) return static_cast<int32_t>(*key);
    }
    // Reached only when no row qualified. No rows at all means there is nothing to add to;
    // otherwise the first row's name and key are put into the refusal.
    if (heads.rowCount() == 0) return -1;
    const std::optional<int64_t> key = heads.wholeNumber(0, QStringLiteral("SeqNo"));
    throw rt::RuntimeError(
        rt::ErrOverflow, platform::LoadResText(TextHeadBeyondALong,
                                               {heads.text(0, QStringLiteral("Names")), serialNo,
                                                userID, key ? QString::number(*key) : QString()}));
}

rt::Variant RecordBase::headerField(int types, unsigned fields, bool keyFormOnRead,
                                    const rt::Variant& none) const {
    // A type outside 0..Spare, or whose bit is absent from `fields`, yields `none`. For example,
    // types 4 needs bit value 16 set in `fields`.
    if (types < 0 || types > HeaderField::Spare || !(fields & (1u << types))) return none;
    // Only the user, station and serial pass through key form; the name and folder come back
    // exactly as stored.
    const auto identity = [keyFormOnRead](const QString& text) {
        return keyFormOnRead ? core::EmptyToAsterisk(text) : text;
    };
    switch (types) {
        case HeaderField::Name:
            return name_;
        case HeaderField::Date:
            return date_;
        case HeaderField::UserID:
            return identity(userID_);
        case HeaderField::StationID:
            return identity(stationID_);
        case HeaderField::SerialNo:
            return identity(serialNo_);
        case HeaderField::FolderID:
            return folderID_;
        case HeaderField::Interval:
            return interval_;
        case HeaderField::Sampling:
            return sampling_;
        default:
            return spare_;
    }
}

void RecordBase::setHeaderField(int types, const rt::Variant& value, unsigned fields) {
    // Uses the same gate as headerField, so a field the record class lacks is dropped without an
    // error.
    if (types < 0 || types > HeaderField::Spare || !(fields & (1u << types))) return;
    switch (types) {
        case HeaderField::Name:
            name_ = value.toText();
            break;
        case HeaderField::Date:
            // A value that is not a date leaves both date_ and dateRead_ unchanged.
            if (value.isDate()) {
                date_ = value.toDate();
                dateRead_ = true;
            }
            break;
        case HeaderField::UserID:
            userID_ = core::EmptyToAsterisk(value.toText());
            break;
        case HeaderField::StationID:
            stationID_ = core::EmptyToAsterisk(value.toText());
            break;
        case HeaderField::SerialNo:
            serialNo_ = core::EmptyToAsterisk(value.toText());
            break;
        case HeaderField::FolderID:
            folderID_ = value.toText();
            break;
        case HeaderField::Interval:
            if (value.isNumeric()) interval_ = value.toLong();
            break;
        case HeaderField::Sampling:
            if (value.isNumeric()) sampling_ = rt::CInt(value.toLong());
            break;
        default:
            if (value.isNumeric()) spare_ = value.toInteger();
            break;
    }
}

void RecordBase::lineFailed(const rt::RuntimeError& e) {
    error_ = true;
    // Only the trend file and its folders raise these: the store, not the line, is at fault.
    const bool store = e.number() == rt::ErrDiskFull || e.number() == rt::ErrPathAccess;
    // Only the first store error is kept; later ones leave it in place, while every failure still
    // sets error_.
    if (store && !fileError_) fileError_ = e;
}

void RecordBase::raiseFileError() const {
    if (fileError_) throw *fileError_;
}

void RecordBase::clearHeader() {
    // date_, stationID_ and sampling_ keep their values, while userID_ and serialNo_ reset to the
    // key form "*".
    seqNo_ = 0;
    dateRead_ = true;
    name_.clear();
    folderID_.clear();
    interval_ = 0;
    spare_ = 0;
    userID_ = serialNo_ = QStringLiteral("*");
}

}  // namespace records
