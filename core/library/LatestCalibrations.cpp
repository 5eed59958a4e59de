/*
 * Reads the cLatestHist table for the Last Calibration page and deletes its rows, opening a new
 * connection for each call. read runs one query, newest WriteDates first, and readLines turns each
 * row into a LatestCalibration. Each line's due state comes from CalDueOf with the caller's single
 * now, and only the fields the chosen view shows are filled. A failure part way does not throw:
 * the lines made so far stay, and the exception goes into the reading's fault.
 */
#include "core/library/LatestCalibrations.h"

#include "platform/database/Database.h"

namespace core {

namespace {

// The lines of the list from the rows of the query. The lines read before a fault are kept,
// and the fault is handed back.
void readLines(const platform::ResultSet& rows, int shown, rt::OleDate now,
               CalibrationReading& reading) {
    // The places of these columns are looked up once by name, not on each row.
    const int serialNo = rows.column(QStringLiteral("SerialNo")),
              userID = rows.column(QStringLiteral("UserID")),
              seqNo = rows.column(QStringLiteral("SeqNo"));
    const QString calDate = QStringLiteral("Gas4CalDate"), calLimit = QStringLiteral("CalLimit"),
                  gasEnabled = QStringLiteral("Gas4Enable"), point = QStringLiteral("Gas4Point"),
                  gasName = QStringLiteral("Gas4Name"), written = QStringLiteral("WriteDates");
    const std::array<QString, 3> valueColumns = {
        QStringLiteral("Gas4Before"), QStringLiteral("Gas4After"), QStringLiteral("Gas4AutoCal")};
    std::vector<LatestCalibration>& lines = reading.lines;
    lines.reserve(static_cast<size_t>(rows.rowCount()));
    try {
        for (int r = 0; r < rows.rowCount(); ++r) {
            LatestCalibration line;
            line.calibrated = rows.date(r, calDate);
            const int32_t limit = rows.longValue(r, calLimit);
            line.enabled = rows.boolean(r, gasEnabled);
            line.due = CalDueOf(line.calibrated, limit, now);
            // In the due view a row is skipped before anything else is read from it: a disabled
            // gas goes even when Overdue, and an enabled one stays only when Overdue or DueSoon.
            if (shown == CalibrationsDue && (!line.enabled || (line.due.state != CalDue::Overdue &&
                                                               line.due.state != CalDue::DueSoon)))
                continue;
            // A Null or unreadable SeqNo becomes key 0.
            line.key = rows.wholeNumber(r, seqNo).value_or(0);
            line.serial = rows.text(r, serialNo);
            line.user = rows.text(r, userID);
            if (shown == CalibrationValues) {
                line.point = static_cast<int16_t>(rows.longValue(r, point));
                line.gasName = rows.text(r, gasName);
                // With the gas disabled, the three values stay 0.
                if (line.enabled)
                    for (size_t i = 0; i < valueColumns.size(); ++i)
                        line.values[i] = rows.single(r, valueColumns[i]);
            } else {
                line.written = rows.date(r, written);
            }
            line.colour = CalDueColor(line.due);
            lines.push_back(std::move(line));
        }
    } catch (...) {
        // Ends the loop at the first bad row, so the lines after it are not read.
        reading.fault = std::current_exception();
    }
}

}  // namespace

LatestCalibrations::LatestCalibrations(QString database) : database_(std::move(database)) {}

CalibrationReading LatestCalibrations::read(int view, rt::OleDate now) const {
    const QString sql = QStringLiteral(
        "Select SeqNo, SerialNo, UserID, WriteDates, CalLimit, Gas4Name, Gas4Enable, Gas4CalDate, "
        "Gas4Before, Gas4After, Gas4AutoCal, Gas4Point From cLatestHist Order By WriteDates DESC");
    const platform::Database db = platform::Database::open(database_);
    CalibrationReading reading;
    const auto use = [&](const platform::ResultSet& rows) {
        // Counts every row, including those the due view skips.
        reading.stored = rows.rowCount();
        readLines(rows, view, now, reading);
    };
    // When the read cannot run off the window thread, the same query runs here on the calling
    // thread.
    if (!db.readOffWindowThread(sql, use)) use(db.query(sql));
    return reading;
}

void LatestCalibrations::remove(int64_t key) const {
    const platform::Database db = platform::Database::open(database_);
    platform::Transaction transaction(db);
    db.exec(QStringLiteral("Delete From cLatestHist Where SeqNo = ?"), {key});
    transaction.commit();
}

}  // namespace core
