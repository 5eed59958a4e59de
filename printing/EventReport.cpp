#include <QScopeGuard>

#include "core/GasCommon.h"
#include "core/LogTexts.h"
#include "core/ModMain.h"
#include "core/StoredDamage.h"
#include "platform/database/Database.h"
#include "printing/FrmPrint.h"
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
    if (rows.isNull(row, name)) return QString();
    const QString text = rt::Variant(rows.single(row, name)).toText();
    return rows.shownIfReadable(row, field, text);
}

// One row of the event table: its number, its date and the cells of the report's kind.
QStringList eventCells(const platform::ResultSet& rows, int i, core::LogKind kind) {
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
struct FrmPrint::EventKind {
    const char* table;
    QStringList heading;
    std::function<void()> headingAlign, rowAlign;
};

void FrmPrint::PrintEventReport(graph::GraphSurface& target) {
    setColumns(target, {0, 0.10, 0.40, 0.55, 0.70, 0.85, 1.0});
    alignAll(3);
    target.ForeColor = 0;
    blankRow(target);
    blankRow(target);
    if (DataType < core::TypesNumber(core::LogKind::AlarmEvents) ||
        DataType > core::TypesNumber(core::LogKind::SensorHistory))
        return;

    const platform::Database db = platform::Database::open(s_.paths.database());
    const platform::ResultSet head =
        db.query(QStringLiteral("Select * From Log_Head Where SeqNo = ?"), {SeqNo}).lenient();
    const int32_t relNo = head.rowCount() > 0 ? head.longValue(0, QStringLiteral("SeqNo")) : 0;
    const EventKind kind = eventKind();
    const platform::ResultSet rows =
        db.query(QStringLiteral("Select * From %1 Where RelNo = ? Order By Dates DESC")
                     .arg(QString::fromLatin1(kind.table)),
                 {relNo})
            .lenient();
    const auto told = qScopeGuard([&] { core::NoteUnreadable(head, rows); });
    // The table's heading and rows: the columns are widened first where a cell would not fit
    // (the property block's values, in the third column, move with it).
    const std::vector<QStringList> table = eventTable(rows, kind.heading);
    if (rows.rowCount() > 0) fitColumns(target, table);
    printEventProperties(target, head);
    printEventRows(target, kind, table);
}

FrmPrint::EventKind FrmPrint::eventKind() {
    const auto leftButFirst = [this] {
        alignAll(0);
        ColumnAlign[0] = 1;
    };
    switch (Kind()) {
        case core::LogKind::AlarmEvents:
        case core::LogKind::TroubleEvents:
            return {Kind() == core::LogKind::AlarmEvents ? "Alarm_Event" : "Trouble_Event",
                    {res(TextNo), res(TextDate),
                     Kind() == core::LogKind::AlarmEvents ? QStringLiteral("Gas")
                                                          : QStringLiteral("Gas/Body"),
                     QStringLiteral("Event")},
                    [this] { alignAll(1); },
                    leftButFirst};
        case core::LogKind::PowerEvents:
            return {"Power_Event",
                    {res(TextNo), res(TextDate), QStringLiteral("Power")},
                    [this] { alignFirst(3, 1); },
                    [this] {
                        ColumnAlign[0] = 1;
                        ColumnAlign[1] = 0;
                        ColumnAlign[2] = 0;
                    }};
        default:
            return {"SensorHistory",
                    {res(TextNo), res(TextDate), QStringLiteral("SensorNO"), QStringLiteral("Gas"),
                     QStringLiteral("FullScale")},
                    [this] { alignAll(1); },
                    [this] {
                        alignAll(0);
                        ColumnAlign[0] = 1;
                        ColumnAlign[4] = 1;
                    }};
    }
}

std::vector<QStringList> FrmPrint::eventTable(const platform::ResultSet& rows,
                                              const QStringList& heading) {
    const int count = rows.rowCount();
    std::vector<QStringList> table = {heading};
    table.reserve(static_cast<size_t>(count) + 1);
    for (int i = 0; i < count; ++i) {
        letEventsThrough();
        table.push_back(eventCells(rows, i, Kind()));
    }
    return table;
}

void FrmPrint::printEventProperties(graph::GraphSurface& target, const platform::ResultSet& head) {
    const bool found = head.rowCount() > 0;
    const auto field = [&](const char* name) {
        return found ? head.text(0, QString::fromLatin1(name)) : QString();
    };
    alignFirst(3, 1);
    PrintRow(target, {res(TextProperty), QString(), res(TextValue)});
    alignFirst(3, 0);
    rule(target, 1);
    blankRow(target);
    PrintRow(target, {res(TextSerial), QString(), field("SerialNo")});
    PrintRow(target, {res(TextUser), QString(), field("UserID")});
    PrintRow(target,
             {res(TextLastDownload), QString(), found ? generalDate(head, 0, "Dates") : QString()});
    blankRow(target);
    blankRow(target);
}

void FrmPrint::printEventRows(graph::GraphSurface& target, const EventKind& kind,
                              const std::vector<QStringList>& table) {
    const int count = static_cast<int>(table.size()) - 1;
    if (count == 0) return;
    const auto heading = [&] {
        kind.headingAlign();
        PrintRow(target, kind.heading);
        kind.rowAlign();
        rule(target, 1);
    };
    heading();
    for (int i = 0; i < count; ++i) {
        PrintRow(target, table[static_cast<size_t>(i) + 1]);
        if (BreakPage(target, i == count - 1)) heading();
    }
}

}  // namespace printing
