// The reports and the printed trend graph driven alone: each drawn in a page frame of its own
// on a recording surface, from print properties of its own, with no print form around them.
#include <gtest/gtest.h>

#include "core/GasCommon.h"
#include "platform/database/Database.h"
#include "printing/CalibrationReports.h"
#include "printing/EventReport.h"
#include "printing/PageFrame.h"
#include "printing/PrintGraph.h"
#include "printing/TrendReports.h"
#include "records/ClsAlarm.h"
#include "runtime/Format.h"
#include "tests/printing/PrintRig.h"

namespace {

using printing::PageFrame;
using testsupport::MemoryTable;
using testsupport::RecordingSurface;
using Call = RecordingSurface::Call;

// A recording printer page, a page frame that counts its breaths, and the properties of one
// print, over a report folder.
struct ReportRig : testsupport::ReportFolder {
    rt::FixedClock clock{*rt::OleDate::fromCivil(2026, 7, 1, 9, 30, 15)};
    RecordingSurface page;
    int breaths = 0;
    PageFrame frame{{[this] { ++breaths; }}};
    printing::PrintProperties print;

    QString kind;

    explicit ReportRig(const QString& kindWords) : kind(kindWords) {
        testsupport::printerPage(page);
        frame.setHeading({kind, QStringLiteral("Mono")});
    }

    static QStringList texts(const std::vector<Call>& calls) {
        return testsupport::PrintRig::textsOf(calls);
    }
    // The sheets after the first each start with the page header, then `heading`.
    void expectContinuedSheetsStartWith(const QStringList& heading) const {
        const auto pages = page.pages();
        ASSERT_GT(pages.size(), 1u);
        const QStringList header = {
            "QM-73 Data Logger", kind,
            rt::GeneralDate(*rt::OleDate::fromCivil(2026, 7, 1, 9, 30, 15))};
        for (size_t p = 1; p < pages.size(); ++p)
            EXPECT_EQ(texts(pages[p]).mid(0, 3 + heading.size()), header + heading) << p;
    }
};

TEST(TrendReportsAlone, AnAlarmTrendsListRunsOverSheetsOnThePrinterAndStopsOnThePreview) {
    ReportRig rig(QStringLiteral(" (Alarm Trend)"));
    records::clsAlarm r;
    r.setGasListInfo(3, 0, QStringLiteral("CO"));
    r.setGasListInfo(3, 1, 100.0f);
    const int samples = 200;
    r.setDataCount(static_cast<int16_t>(samples));
    for (int i = 0; i < samples; ++i)
        r.setDateTimes(i, rt::OleDate::DateSerial(2026, 6, 1).addSeconds(i));
    rig.print.DataType = 2;
    rig.print.AlarmData = &r;
    printing::TrendReports report(rig.frame, rig.print);
    rig.page.CurrentY = 3000;
    report.printDataList(rig.page);
    const QStringList heading = {"No", "Date/Time", core::GasCaption(&r, 3, true)};
    rig.expectContinuedSheetsStartWith(heading);
    EXPECT_EQ(ReportRig::texts(rig.page.calls).count(rt::GeneralDate(r.DateTimes(samples - 1))), 1);
    EXPECT_GE(rig.breaths, samples);
    // The preview: the first 30 samples, on one sheet.
    rig.page.calls.clear();
    rig.page.printer = false;
    report.printDataList(rig.page);
    EXPECT_TRUE(rig.page.of(Call::NewPage).empty());
    const QStringList shown = ReportRig::texts(rig.page.calls);
    EXPECT_TRUE(shown.contains(rt::GeneralDate(r.DateTimes(29))));
    EXPECT_FALSE(shown.contains(rt::GeneralDate(r.DateTimes(30))));
}

TEST(EventReportAlone, APowerEventTableReadFromTheDatabaseRunsOverSheets) {
    ReportRig rig(QStringLiteral(" (Power Event)"));
    const platform::Database db = rig.db();
    db.exec(
        "Insert Into Log_Head (SeqNo, Names, SerialNo, UserID, Types, Dates) Values "
        "(?,?,?,?,?,?)",
        {int32_t(12), QStringLiteral("log"), QStringLiteral("A-1"), QStringLiteral("U1"),
         int32_t(7), *rt::OleDate::fromCivil(2026, 5, 20, 8, 0, 0)});
    const int events = 150;
    for (int i = 0; i < events; ++i)
        db.exec("Insert Into Power_Event (RelNo, Dates, Power_Type) Values (?,?,?)",
                {int32_t(12), rt::OleDate::DateSerial(2026, 5, 1).addSeconds(i * 60), i % 2 == 0});
    rig.print.DataType = 7;
    rig.print.SeqNo = 12;
    printing::EventReport(rig.frame, rig.print, rig.folder.paths().database()).print(rig.page);
    const QStringList first = ReportRig::texts(rig.page.pages()[0]);
    EXPECT_EQ(first.mid(0, 5), QStringList({"Property", "Value", "Serial No.", "A-1", "User ID"}));
    rig.expectContinuedSheetsStartWith({"No", "Date/Time", "Power"});
    // Newest first: the last row is the oldest event, switched on.
    const QStringList all = ReportRig::texts(rig.page.calls);
    EXPECT_EQ(all.mid(all.size() - 3),
              QStringList({QString::number(events),
                           rt::GeneralDate(rt::OleDate::DateSerial(2026, 5, 1)), "ON"}));
    EXPECT_GE(rig.breaths, 2 * events);  // each row read, and each row printed
}

TEST(CalibrationReportsAlone, ALongSerialNumberWidensItsColumnAndTheTitleRowComesBack) {
    ReportRig rig(QStringLiteral(" (Last Calibration)"));
    MemoryTable table;
    table.rows = {{"No.", "SerialNo", "UserID", "Last Calib.Date"}};
    for (int i = 1; i <= 80; ++i)
        table.rows.push_back({QString::number(i), QStringLiteral("S%1").arg(i), "U", "d"});
    table.rows[1][1] = QStringLiteral("S-0123456789012345678901");  // 24 characters
    rig.print.DataType = 4;
    rig.print.Table = &table;
    printing::CalibrationReports(rig.frame, rig.print).printLastCalibration(rig.page);
    rig.expectContinuedSheetsStartWith({"No.", "SerialNo", "UserID", "Last Calib.Date"});
    // The serial number's column, 0.10 of 11 000 wide, takes its 2400 and a gap of 200: the
    // user's column moves from 0.15 of the width by 1500.
    EXPECT_NEAR(rig.frame.ColumnX[2], 0.15 * 11000 + 1500, 0.01);
    EXPECT_NEAR(rig.page.text("U")->from.x(), 0.15 * 11000 + 1500, 0.01);
}

// An alarm trend of 362 samples, its alarm at sample 361.
void alarmTrend(records::clsAlarm& r) {
    r.setGasBaseInfo(0, QStringLiteral("al01"));
    r.setGasListInfo(3, 0, QStringLiteral("CO"));
    r.setGasListInfo(3, 1, 100.0f);
    r.setGasListInfo(3, 13, true);
    r.setDataCount(362);
    for (int i = 0; i < 362; ++i) {
        r.setDateTimes(i, rt::OleDate::DateSerial(2026, 6, 1).addSeconds(i));
        r.setValue(3, i, static_cast<float>(i % 50));
    }
}

TEST(PrintGraphAlone, ATrendIsDrawnInItsBoxBelowTheSummary) {
    testsupport::GlobalsSnapshot globals;
    QWidget owner;
    printing::PrintGraph graph(&owner);
    EXPECT_TRUE(graph.control()->isHidden());
    records::clsAlarm r;
    alarmTrend(r);
    printing::PrintProperties print;
    print.DataType = 2;
    print.AlarmData = &r;
    graph.load(print);
    EXPECT_EQ(graph.control()->SampleCount, 362);
    RecordingSurface page;
    testsupport::printerPage(page);
    graph.drawOn(page);
    // From 2 % of the width and 40 % of the height, 95 % wide and 45 % high.
    EXPECT_FLOAT_EQ(graph.control()->SetDrawLeft, 220);
    EXPECT_FLOAT_EQ(graph.control()->SetDrawTop, 6000);
    EXPECT_FLOAT_EQ(graph.control()->SetDrawWidth, 10450);
    EXPECT_FLOAT_EQ(graph.control()->SetDrawHeight, 6750);
    ASSERT_FALSE(page.of(Call::Line).empty());
    for (const Call& c : page.of(Call::Line)) {
        EXPECT_GE(std::min(c.from.y(), c.to.y()), 6000 - 1);
        EXPECT_LE(std::max(c.from.y(), c.to.y()), 6000 + 6750 + 1);
    }
    // The page is the graph's only while it draws: drawn again, the graph draws elsewhere.
    const size_t drawn = page.calls.size();
    graph.control()->Refresh();
    EXPECT_EQ(page.calls.size(), drawn);
    // Without its record a trend fills nothing; cleared, the graph is empty.
    print.AlarmData = nullptr;
    graph.load(print);
    EXPECT_EQ(graph.control()->SampleCount, 0);
    print.AlarmData = &r;
    graph.load(print);
    graph.clear();
    EXPECT_EQ(graph.control()->SampleCount, 0);
}

}  // namespace
