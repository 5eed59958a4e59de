/*
 * Builds the text of one stored download's export: heading lines, then numbered rows whose fields
 * are joined by the caller's separator, each line ended by CR LF. ExportBrowseData picks a builder
 * by the log kind: the interval trend, the alarm trend, the calibration history, or a reader of
 * the event and sensor-history tables in the database. Only the interval trend can hand its text
 * to a LineSink piece by piece and call `yield` before each row. The other builders return the
 * whole text. The database logs first read the Log_Head row by SeqNo, then that download's rows by
 * RelNo, newest first.
 */
#include "trendview/ExportText.h"

#include "core/GasCommon.h"
#include "core/LogTexts.h"
#include "core/ModMain.h"
#include "core/StoredDamage.h"
#include "platform/database/Database.h"
#include "records/GasInfo.h"
#include "records/HeaderField.h"
#include "runtime/RuntimeError.h"
#include "runtime/Variant.h"
#include "trendview/TrendRows.h"

namespace trendview {

using records::decimalsOf;
using records::gas3Text;
using records::gasInfo;
using records::screenedGas4;

namespace {

using enum core::LogText;

// Lines end with CR LF on every platform, so one export reads the same wherever it was made.
const QString CrLf = QStringLiteral("\r\n");

QString res(int id) {
    return platform::LoadResText(id);
}

// "yyyy/mm/dd hh:nn:ss", the one date form of every export.
QString exportDate(rt::OleDate date) {
    const QDate d = date.date();
    const QTime t = date.time();
    return QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d", d.year(), d.month(), d.day(),
                             t.hour(), t.minute(), t.second());
}

// The lines being built: fields joined by the separator, each line ended by CR LF.
class Lines {
  public:
    explicit Lines(const QString& separator) : separator_(separator) {}
    // The separator goes only between fields, so {"a", "b"} with "," gives "a,b\r\n", and a lone
    // empty field gives a blank line.
    void line(std::initializer_list<QString> fields) {
        bool first = true;
        for (const QString& field : fields) {
            if (!first) text_ += separator_;
            text_ += field;
            first = false;
        }
        text_ += CrLf;
    }
    // Puts the separator before the field, so it only follows a line that already has a first
    // field.
    void add(const QString& field) { text_ += separator_ + field; }
    void end() { text_ += CrLf; }
    // Empties the buffer, so after a piece goes to a sink the next row starts from empty text.
    QString take() { return std::exchange(text_, QString()); }
    QString& text() { return text_; }

  private:
    QString separator_;
    QString text_;
};

// The cell of an event row: the event's word with the sample of its moment, or the sample's
// reading when the gas had no event.
QString eventCell(float code, int16_t decimals, bool hasSample, const QString& reading) {
    // A code below -101 is written as its text cut to four characters, with the sample's reading
    // in parentheses when there is one. At or above -101, the reading replaces the code whenever a
    // sample exists.
    if (code < -101)
        return hasSample ? core::ValueText(code, decimals).left(4) + QLatin1Char('(') + reading +
                               QLatin1Char(')')
                         : core::ValueText(code, decimals);
    return hasSample ? reading : core::ValueText(code, decimals);
}

QString intervalTrend(const records::clsInterval& r, const QString& sep, bool debug, LineSink* sink,
                      const std::function<void()>& yield) {
    Lines out(sep);
    // Read once and used for every row's gas 3 and gas 4 values.
    const int16_t d3 = decimalsOf(r, 3), d4 = decimalsOf(r, 4);
    // Scales gas 3's info of the given type by gas 3's decimals. Types 10 and 8 fill the Average
    // and Maximum columns, in that order.
    const auto statistic = [&](int type) {
        return gas3Text(r, core::ScaleRawValue(gasInfo(r, 3, type), d3));
    };
    out.line({QStringLiteral("QM-73 Data Sample (Interval Trend)")});
    out.line({res(TextProperty), res(TextValue)});
    out.line({res(TextName), r.GasBaseInfo(records::HeaderField::Name).toText()});
    out.line({res(TextStart), records::headerDateText(r, exportDate)});
    out.line({res(TextSerial), r.GasBaseInfo(records::HeaderField::SerialNo).toText()});
    out.line({res(TextUser), r.GasBaseInfo(records::HeaderField::UserID).toText()});
    // Counts samples and events together, as the merged rows below hold both.
    out.line({res(TextCount), QString::number(r.DataCount() + r.EventCount())});
    out.line({res(TextInterval), r.GasBaseInfo(records::HeaderField::Interval).toText()});
    out.line({res(TextGasFullScale), res(TextAverage), res(TextMaximum)});
    out.line({core::GasCaption(&r, 3, true), statistic(10), statistic(8)});
    out.line({QString()});
    // Built by hand rather than through line(), so that the debug column can be added before the
    // line ends.
    out.text() += res(TextNo) + sep + res(TextDate) + sep + core::GasCaption(&r, 3, true);
    if (debug) out.add(core::GasCaption(&r, 4, true));
    out.end();
    // The heading goes out before any row, so a streamed file begins with it even if a later row
    // fails.
    if (sink) sink->write(out.take());

    int number = 0;
    // Samples and events come in merged order. `number` counts both alike, from 1.
    for (const TrendRow& row : MergeTrendRows(r, false)) {
        // Called before each row, so the caller can keep its window responsive during a long
        // table.
        if (yield) yield();
        QString& line = out.text();
        line += QString::number(++number) + sep;
        if (!row.event) {
            line +=
                exportDate(r.DateTimes(row.index)) + sep + gas3Text(r, r.GasSingle(3, row.index));
            if (debug) out.add(core::ValueText(screenedGas4(r, r.GasSingle(4, row.index)), d4));
        } else {
            // Only a sample of exactly the event's moment counts as its reading.
            const rt::OleDate date = r.EventDateTimes(row.index);
            // When the candidate sample's time differs from the event's, even by a second, k is -1
            // and the cell shows the event alone.
            const int32_t k = row.sample >= 0 && r.DateTimes(row.sample) == date ? row.sample : -1;
            const bool has = k >= 0;
            line += exportDate(date) + sep +
                    eventCell(r.GasEvent(3, row.index).toSingle(), d3, has,
                              has ? gas3Text(r, r.GasSingle(3, k)) : QString());
            if (debug)
                out.add(eventCell(
                    r.GasEvent(4, row.index).toSingle(), d4, has,
                    has ? core::ValueText(screenedGas4(r, r.GasSingle(4, k)), d4) : QString()));
        }
        out.end();
        if (sink) sink->write(out.take());
    }
    // With a sink, every piece has already been written, so nothing is returned. Without one, the
    // caller gets the whole text.
    return sink ? QString() : out.take();
}

QString alarmTrend(const records::clsAlarm& r, const QString& sep, bool debug,
                   bool kindBySampling) {
    Lines out(sep);
    const int16_t d4 = decimalsOf(r, 4);
    // With the sampling flag, an alarm record kept as an interval trend is titled as an interval
    // trend, although its rows stay alarm-trend rows.
    out.line({kindBySampling && r.KeptAsInterval()
                  ? QStringLiteral("QM-73 Data Sample (Interval Trend)")
                  : QStringLiteral("QM-73 Data Sample (Alarm Trend)")});
    out.line({res(TextProperty), res(TextValue)});
    out.line({res(TextName), r.GasBaseInfo(records::HeaderField::Name).toText()});
    out.line({res(TextAlarmDate), records::headerDateText(r, exportDate)});
    out.line({res(TextSerial), r.GasBaseInfo(records::HeaderField::SerialNo).toText()});
    out.line({res(TextUser), r.GasBaseInfo(records::HeaderField::UserID).toText()});
    // Only the samples are counted; this kind has no event rows.
    out.line({res(TextCount), QString::number(r.DataCount())});
    out.line({res(TextInterval), r.GasBaseInfo(records::HeaderField::Interval).toText()});
    out.line({QString()});
    out.text() += res(TextNo) + sep + res(TextDate) + sep + core::GasCaption(&r, 3, true);
    if (debug) out.add(core::GasCaption(&r, 4, true));
    out.end();
    for (int i = 0; i < r.DataCount(); ++i) {
        out.text() += QString::number(i + 1) + sep + exportDate(r.DateTimes(i)) + sep +
                      gas3Text(r, r.Value(3, i));
        if (debug) out.add(core::ValueText(screenedGas4(r, r.Value(4, i)), d4));
        out.end();
    }
    return out.take();
}

QString calibrationHistory(const records::clsHistory& r, const QString& sep) {
    Lines out(sep);
    out.line({QStringLiteral("QM-73 Data Sample (Cal. History)")});
    out.line({res(TextSerial), r.GasBaseInfo(records::HeaderField::SerialNo).toText()});
    out.line({res(TextUser), r.GasBaseInfo(records::HeaderField::UserID).toText()});
    out.line({res(TextLastDownload), records::headerDateText(r, exportDate)});
    out.line({QString()});
    out.line({res(TextNo), res(TextDate)});
    // Each history entry takes two lines. The first holds the number, the date (empty when the
    // row's date was not read) and the Before value. The second holds the gas name and the After
    // value. Both values use that entry's Points as their decimals.
    for (int i = 0; i < r.DataCount(); ++i) {
        out.line({QString::number(i + 1), r.RowDateRead(i) ? exportDate(r.Dates(i)) : QString(),
                  res(TextBefore), core::ValueText(r.Before(3, i), r.Points(3, i))});
        out.line({QString(), r.GasName(3, i), res(TextAfter),
                  core::ValueText(r.After(3, i), r.Points(3, i))});
    }
    return out.take();
}

// The logs read from the database: events, power events and the sensor history.
QString databaseLog(const ExportSource& source, const QString& sep) {
    // The title, the column headings after No and Date, and the table the rows are read from.
    struct Layout {
        const char* title;
        QStringList columns;
        const char* table;
    };
    Layout layout;
    // Any kind other than the three event kinds takes the sensor-history layout.
    switch (core::LogKindOf(source.type)) {
        case core::LogKind::AlarmEvents:
            layout = {"QM-73 Data Sample (Alarm Events)", {"Gas", "Event"}, "Alarm_Event"};
            break;
        case core::LogKind::TroubleEvents:
            layout = {"QM-73 Data Sample (Trouble Events)", {"Gas/Body", "Event"}, "Trouble_Event"};
            break;
        case core::LogKind::PowerEvents:
            layout = {"QM-73 Data Sample (Power Events)", {"Power"}, "Power_Event"};
            break;
        default:
            layout = {"QM-73 Data Sample (Sensor History)",
                      {"SensorNO", "Gas", "FullScale"},
                      "SensorHistory"};
            break;
    }
    const platform::Database db = platform::Database::open(source.database);
    // Read to be written out: a value that cannot be read is written empty, and the download
    // is told damaged.
    const platform::ResultSet head =
        db.query(QStringLiteral("Select * From Log_Head Where SeqNo = ?;"), {source.seqNo})
            .lenient();
    // A download with no Log_Head row ends the export with an error naming its SeqNo. Nothing has
    // been written to the text by then.
    if (head.rowCount() == 0)
        throw rt::RuntimeError(rt::ErrInvalidCall,
                               QStringLiteral("The stored download %1 is gone").arg(source.seqNo));
    // The head's own SeqNo ties it to its rows through their RelNo column.
    const int32_t relation = head.longValue(0, QStringLiteral("SeqNo"));

    Lines out(sep);
    out.line({QString::fromLatin1(layout.title)});
    out.line({res(TextSerial), head.text(0, QStringLiteral("SerialNo"))});
    out.line({res(TextUser), head.text(0, QStringLiteral("UserID"))});
    // The date is formatted first; shownIfReadable uses it only if the Dates field could be read.
    const QString lastDownload = exportDate(head.requiredDate(0, QStringLiteral("Dates")));
    out.line({res(TextLastDownload), head.shownIfReadable<QString>(0, "Dates", lastDownload)});
    out.line({QString()});
    out.text() += res(TextNo) + sep + res(TextDate);
    for (const QString& column : layout.columns)
        out.add(column);
    out.end();

    // The table name comes only from the fixed layouts above. The rows come newest first and are
    // numbered from 1 in that order.
    const platform::ResultSet rows =
        db.query(QStringLiteral("Select * From %1 Where RelNo = ? Order By Dates DESC;")
                     .arg(QString::fromLatin1(layout.table)),
                 {relation})
            .lenient();
    for (int k = 0; k < rows.rowCount(); ++k) {
        const QString date = exportDate(rows.requiredDate(k, QStringLiteral("Dates")));
        out.text() +=
            QString::number(k + 1) + sep + rows.shownIfReadable<QString>(k, "Dates", date);
        switch (core::LogKindOf(source.type)) {
            case core::LogKind::AlarmEvents:
            case core::LogKind::TroubleEvents: {
                out.add(rows.text(k, QStringLiteral("GasName")));
                const QString code =
                    core::EventCodeText(rows.longValue(k, QStringLiteral("Alarm_type")));
                out.add(rows.shownIfReadable<QString>(k, "Alarm_type", code));
                break;
            }
            case core::LogKind::PowerEvents: {
                // Any nonzero Power_Type is written as ON, and zero as OFF.
                const QString power = rows.longValue(k, QStringLiteral("Power_Type")) != 0
                                          ? QStringLiteral("ON")
                                          : QStringLiteral("OFF");
                out.add(rows.shownIfReadable<QString>(k, "Power_Type", power));
                break;
            }
            default: {
                out.add(rows.text(k, QStringLiteral("SensorNo")));
                out.add(rows.text(k, QStringLiteral("GasName")));
                // The full scale is read as a double and written in the Variant's text form.
                const QString full =
                    rt::Variant(rows.doubleValue(k, QStringLiteral("FullScale"))).toText();
                out.add(rows.shownIfReadable<QString>(k, "FullScale", full));
                break;
            }
        }
        out.end();
    }
    // Runs after all rows have been written, so the download is marked damaged only once, for both
    // result sets.
    core::NoteUnreadable(head, rows);
    return out.take();
}

}  // namespace

QString ExportBrowseData(const ExportSource& source, const QString& separator, LineSink* sink,
                         const std::function<void()>& yield) {
    // The record pointer of the chosen kind must be set. Kinds other than the interval trend
    // ignore `sink` and `yield` and always return their text, which the caller must write itself.
    // An unknown kind gives an empty string.
    switch (core::LogKindOf(source.type)) {
        case core::LogKind::IntervalTrend:
            return intervalTrend(*source.interval, separator, source.debug, sink, yield);
        case core::LogKind::AlarmTrend:
            return alarmTrend(*source.alarm, separator, source.debug, source.kindBySampling);
        case core::LogKind::CalibrationHistory:
            return calibrationHistory(*source.history, separator);
        case core::LogKind::AlarmEvents:
        case core::LogKind::TroubleEvents:
        case core::LogKind::PowerEvents:
        case core::LogKind::SensorHistory:
            return databaseLog(source, separator);
        default:
            return QString();
    }
}

}  // namespace trendview
