/*
 * Prints one download's event report. The Log_Head row of the SeqNo gives the property block, and
 * its own SeqNo is the RelNo the event rows are selected by, from the table eventKind picks for
 * the report's kind. eventKind also gives the heading and the two alignment callbacks. eventTable
 * turns every row into text first, so fitColumns can settle the widths before printEventProperties
 * and printEventRows draw; the latter repeats the heading whenever breakPage starts a new sheet.
 */
#include "printing/EventReport.h"

#include <QScopeGuard>

#include "core/GasCommon.h"
#include "core/LogTexts.h"
#include "core/ModMain.h"
#include "core/StoredDamage.h"
#include "platform/database/Database.h"
#include "runtime/Format.h"

namespace printing {

namespace {

using enum core::LogText;

QString res(int id) {
    return platform::LoadResText(id);
}

// A date every row has: one that is Null or cannot be read shows empty, and is told.
QString generalDate(const platform::ResultSet& rows, int row, const char* field) {
    const QString text = rt::GeneralDate(rows.requiredDate(row, QString::fromLatin1(field)));
    return rows.shownIfReadable(row, field, text);
}

// A Float field as its shortest decimal (100, 20.9); Null as an empty cell.
QString floatText(const platform::ResultSet& rows, int row, const char* field) {
    const QString name = QString::fromLatin1(field);
    // A Null cell returns empty before shownIfReadable is asked about it.
    if (rows.isNull(row, name)) return QString();
    const QString text = rt::Variant(rows.single(row, name)).toText();
    return rows.shownIfReadable(row, field, text);
}

// One row of the event table: its number, its date and the cells of the report's kind.
QStringList eventCells(const platform::ResultSet& rows, int i, core::LogKind kind) {
    // Cells 0 and 1 are the row's number from 1 and its date. The kind decides the rest: gas and
    // event code for alarms and troubles, ON or OFF for power, and sensor, gas and full scale
    // otherwise, matching the heading's cells.
    QStringList cells = {QString::number(i + 1), generalDate(rows, i, "Dates")};
    switch (kind) {
        case core::LogKind::AlarmEvents:
        case core::LogKind::TroubleEvents:
            cells << rows.text(i, QStringLiteral("GasName"))
                  << rows.shownIfReadable<QString>(
                         i, "Alarm_Type",
                         core::EventCodeText(rows.longValue(i, QStringLiteral("Alarm_Type"))));
            break;
        case core::LogKind::PowerEvents:
            cells << rows.shownIfReadable<QString>(i, "Power_Type",
                                                   rows.boolean(i, QStringLiteral("Power_Type"))
                                                       ? QStringLiteral("ON")
                                                       : QStringLiteral("OFF"));
            break;
        default:
            cells << rows.text(i, QStringLiteral("SensorNo"))
                  << rows.text(i, QStringLiteral("GasName")) << floatText(rows, i, "FullScale");
            break;
    }
    return cells;
}

}  // namespace

// What the report of a kind of events prints: the table its rows come from, the table's
// heading, and how the heading's and the rows' cells are aligned.
struct EventReport::EventKind {
    // The name goes into the query's From clause as written.
    const char* table;
    QStringList heading;
    // headingAlign runs before each printed heading and rowAlign right after it, so the rows below
    // are aligned by rowAlign.
    std::function<void()> headingAlign, rowAlign;
};

void EventReport::print(graph::GraphSurface& target) {
    // Seven boundaries give six columns; sensor history uses five, and the property block's values
    // sit in the third.
    frame_.setColumns(target, {0, 0.10, 0.40, 0.55, 0.70, 0.85, 1.0});
    frame_.alignAll(3);
    target.ForeColor = 0;
    frame_.blankRow(target);
    frame_.blankRow(target);
    // Only DataType numbers from the alarm events' to the sensor history's go on, with the two
    // blank rows already printed.
    if (print_.DataType < core::TypesNumber(core::LogKind::AlarmEvents) ||
        print_.DataType > core::TypesNumber(core::LogKind::SensorHistory))
        return;

    const platform::Database db = platform::Database::open(database_);
    const platform::ResultSet head =
        db.query(QStringLiteral("Select * From Log_Head Where SeqNo = ?"), {print_.SeqNo})
            .lenient();
    // Without a Log_Head row, RelNo 0 is used for the event query.
    const int32_t relNo = head.rowCount() > 0 ? head.longValue(0, QStringLiteral("SeqNo")) : 0;
    const EventKind kind = eventKind();
    const platform::ResultSet rows =
        db.query(QStringLiteral("Select * From %1 Where RelNo = ? Order By Dates DESC")
                     .arg(QString::fromLatin1(kind.table)),
                 {relNo})
            .lenient();
    // Runs when print ends, normally or by an exception, so both result sets are noted once, after
    // every row has been formatted and printed.
    const auto told = qScopeGuard([&] { core::NoteUnreadable(head, rows); });
    // The table's heading and rows: the columns are widened first where a cell would not fit
    // (the property block's values, in the third column, move with it).
    const std::vector<QStringList> table = eventTable(rows, kind.heading);
    // With no event rows the heading is not measured, since printEventRows will not print it.
    if (rows.rowCount() > 0) frame_.fitColumns(target, table);
    printEventProperties(target, head);
    printEventRows(target, kind, table);
}

EventReport::EventKind EventReport::eventKind() {
    const auto leftButFirst = [this] {
        frame_.alignAll(0);
        frame_.ColumnAlign[0] = 1;
    };
    switch (print_.Kind()) {
        case core::LogKind::AlarmEvents:
        case core::LogKind::TroubleEvents:
            // Alarm and trouble events share their cells and alignment; only the table and the
            // third heading differ.
            return {print_.Kind() == core::LogKind::AlarmEvents ? "Alarm_Event" : "Trouble_Event",
                    {res(TextNo), res(TextDate),
                     print_.Kind() == core::LogKind::AlarmEvents ? QStringLiteral("Gas")
                                                                 : QStringLiteral("Gas/Body"),
                     QStringLiteral("Event")},
                    [this] { frame_.alignAll(1); },
                    leftButFirst};
        case core::LogKind::PowerEvents:
            // Three columns, so rowAlign sets only columns 0 to 2 and leaves the rest as
            // alignAll(3) set them.
            return {"Power_Event",
                    {res(TextNo), res(TextDate), QStringLiteral("Power")},
                    [this] { frame_.alignFirst(3, 1); },
                    [this] {
                        frame_.ColumnAlign[0] = 1;
                        frame_.ColumnAlign[1] = 0;
                        frame_.ColumnAlign[2] = 0;
                    }};
        default:
            // Any other kind reads SensorHistory; its FullScale column, 4, takes the same
            // alignment as the number column.
            return {"SensorHistory",
                    {res(TextNo), res(TextDate), QStringLiteral("SensorNO"), QStringLiteral("Gas"),
                     QStringLiteral("FullScale")},
                    [this] { frame_.alignAll(1); },
                    [this] {
                        frame_.alignAll(0);
                        frame_.ColumnAlign[0] = 1;
                        frame_.ColumnAlign[4] = 1;
                    }};
    }
}

std::vector<QStringList> EventReport::eventTable(const platform::ResultSet& rows,
                                                 const QStringList& heading) {
    const int count = rows.rowCount();
    // The heading is element 0 and result row i is element i + 1, which printEventRows relies on.
    std::vector<QStringList> table = {heading};
    table.reserve(static_cast<size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
        // Once per row, so the frame's callback can let the window's events through while a long
        // table is formatted.
        frame_.letEventsThrough();
        table.push_back(eventCells(rows, i, print_.Kind()));
    }
    return table;
}

void EventReport::printEventProperties(graph::GraphSurface& target,
                                       const platform::ResultSet& head) {
    const bool found = head.rowCount() > 0;
    const auto field = [&](const char* name) {
        // Without a head row every value is empty, but the block is still printed.
        return found ? head.text(0, QString::fromLatin1(name)) : QString();
    };
    // The block's heading takes alignment 1 in its three cells, its values 0.
    frame_.alignFirst(3, 1);
    frame_.printRow(target, {res(TextProperty), QString(), res(TextValue)});
    frame_.alignFirst(3, 0);
    PageFrame::rule(target, 1);
    frame_.blankRow(target);
    frame_.printRow(target, {res(TextSerial), QString(), field("SerialNo")});
    frame_.printRow(target, {res(TextUser), QString(), field("UserID")});
    frame_.printRow(target, {res(TextLastDownload), QString(),
                             found ? generalDate(head, 0, "Dates") : QString()});
    frame_.blankRow(target);
    frame_.blankRow(target);
}

void EventReport::printEventRows(graph::GraphSurface& target, const EventKind& kind,
                                 const std::vector<QStringList>& table) {
    // The table always holds the heading, so count is the number of event rows, 0 or more.
    const int count = static_cast<int>(table.size()) - 1;
    if (count == 0) return;
    const auto heading = [&] {
        kind.headingAlign();
        frame_.printRow(target, kind.heading);
        kind.rowAlign();
        PageFrame::rule(target, 1);
    };
    heading();
    for (int i = 0; i < count; ++i) {
        frame_.printRow(target, table[static_cast<size_t>(i) + 1]);
        // breakPage is told which row is the last; when it starts a new sheet, the heading and its
        // rule are printed again with the alignments switched as for the first.
        if (frame_.breakPage(target, i == count - 1)) heading();
    }
}

}  // namespace printing
