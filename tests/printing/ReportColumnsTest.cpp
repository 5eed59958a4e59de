/*
 * Checks that no printed report text runs into its neighbour or off the paper, by printing each
 * report kind with the longest field values onto a recording page whose text metrics come from a
 * real PDF printer. PaperPage records the drawing calls and measures each text with a PrintJob;
 * ColumnsRig fills the database and in-memory tables with those longest values. The first test
 * runs each case through PrintPageHeader then PrintReport and expects `clashes()` to find nothing.
 * The second prints the last-calibration list to a PDF file and renders its first page with
 * pdftoppm.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <map>

#include "printing/PrintJob.h"
#include "runtime/Format.h"
#include "tests/printing/PrintRig.h"
#include "tests/support/Pictures.h"

namespace {

using testsupport::MemoryTable;
using testsupport::PrintRig;
using testsupport::RecordingSurface;
using Language = platform::StringTable::Language;

// A recording printer page with the text metrics of paper: the PDF entry's printer (A4 at 600
// dots per inch) measures every text in the font it is printed in.
class PaperPage : public RecordingSurface {
  public:
    // Entry 1 is the PDF entry in PrintRig's catalogue. `dir_` is declared before `job_`, so it
    // already exists when the metrics file path is taken here.
    explicit PaperPage(const platform::PrinterCatalog& printers)
        : job_(printers.makePrinter(1, dir_.filePath("metrics.pdf"))) {
        printer = true;
        // The page takes the printer's own scale, so the width test in `clashes()` uses the real
        // printable width.
        width = job_.ScaleWidth();
        height = job_.ScaleHeight();
    }
    // Ends the metrics document while `dir_` still exists; members are destroyed after this body,
    // `job_` before `dir_`.
    ~PaperPage() override { job_.EndDoc(); }

    // The width of a text as it was printed.
    double widthOf(const Call& c) const {
        // Rebuilds the font from the call's recorded family, size and weight, so each text is
        // measured as it was drawn, not in the surface's current font; `job_` is mutable for this.
        QFont f = font();
        f.setFamily(c.fontName);
        f.setPointSizeF(c.fontSize);
        f.setBold(c.bold);
        job_.setFont(f);
        return job_.TextWidth(c.text);
    }

    // Every text that reaches into the next one on its line (leaving less than a thin gap,
    // unless the next one continues it after a space), or out of the printable width.
    QStringList clashes() const {
        // 20 twips make a point.
        constexpr double Gap = 40;  // twips: 2 points
        QStringList found;
        int page = 0;
        for (const auto& calls : pages()) {
            ++page;
            // Texts whose tops round to the same twip share a line: tops 1199.6 and 1200.4 both
            // fall under 1200.
            std::map<long, std::vector<const Call*>> lines;  // by top, to a twip
            for (const Call& c : calls)
                if (c.kind == Call::Text) lines[std::lround(c.from.y())].push_back(&c);
            for (auto& [top, texts] : lines) {
                std::sort(texts.begin(), texts.end(),
                          [](const Call* a, const Call* b) { return a->from.x() < b->from.x(); });
                for (size_t i = 0; i < texts.size(); ++i) {
                    const Call& t = *texts[i];
                    const double right = t.from.x() + widthOf(t);
                    // Half a twip of tolerance on either edge absorbs rounding.
                    if (t.from.x() < -0.5 || right > width + 0.5)
                        found << QStringLiteral("page %1: \"%2\" beyond the printable width")
                                     .arg(page)
                                     .arg(t.text);
                    // The rightmost text on a line is checked only against the printable width.
                    if (i + 1 == texts.size()) continue;
                    const Call& next = *texts[i + 1];
                    // A neighbour that begins with a space continues this text, so it may start
                    // right where this one ends.
                    const double gap = next.text.startsWith(QLatin1Char(' ')) ? 0 : Gap;
                    // Example: a text ending at 1000 needs the next to start at 1040 or later; one
                    // at 1030 is reported as reaching it by 10 twips.
                    if (right + gap > next.from.x() + 0.5)
                        found << QStringLiteral("page %1: \"%2\" reaches \"%3\" (%4 twips)")
                                     .arg(page)
                                     .arg(t.text, next.text)
                                     .arg(right + gap - next.from.x(), 0, 'f', 0);
                }
            }
        }
        return found;
    }

  protected:
    // These overrides make the surface lay text out with paper metrics; the line height is that of
    // a single "W".
    double measureWidth(const QString& t) const override {
        job_.setFont(font());
        return job_.TextWidth(t);
    }
    double lineHeight() const override {
        job_.setFont(font());
        return job_.TextHeight(QStringLiteral("W"));
    }

  private:
    QTemporaryDir dir_;
    mutable printing::PrintJob job_;
};

// The longest values the fields hold, in the widest letter: serial numbers 12 characters, user
// IDs 10, gas names and sensor numbers 10, units 5; dates with two-digit months, days and
// hours; readings and counts with their most digits.
const QString Serial(12, QLatin1Char('W'));
const QString User(10, QLatin1Char('W'));
const QString Gas(10, QLatin1Char('W'));
const QString Sensor(10, QLatin1Char('W'));
const QString Unit(5, QLatin1Char('W'));
const rt::OleDate Latest = *rt::OleDate::fromCivil(2026, 12, 28, 23, 58, 59);

// Gives an interval or an alarm record the same base values and slot 3 and 4 values, the longest
// and most extreme each field takes; `auto` lets one function serve both record types.
void fillGas(auto& r) {
    r.setGasBaseInfo(0, QString(40, QLatin1Char('W')));
    r.setGasBaseInfo(1, Latest);
    r.setGasBaseInfo(2, User);
    r.setGasBaseInfo(4, Serial);
    r.setGasBaseInfo(6, 3600);
    r.setGasListInfo(3, 0, Gas);
    r.setGasListInfo(3, 1, 9999.99f);
    r.setGasListInfo(3, 3, int16_t(2));
    r.setGasListInfo(3, 14, Unit);
    r.setGasListInfo(3, 10, -32768.0f);
    r.setGasListInfo(3, 8, 32767.0f);
    r.setGasListInfo(3, 11, Latest);
    r.setGasListInfo(3, 13, true);
    r.setGasListInfo(4, 0, QStringLiteral("Temp"));
    r.setGasListInfo(4, 14, QStringLiteral("C"));
}

struct ColumnsRig : PrintRig {
    records::clsInterval interval;
    records::clsAlarm alarm;
    MemoryTable samples, list, values;

    ColumnsRig() {
        const auto exec = [this](const QString& sql, const std::vector<platform::DbParam>& args) {
            db().exec(sql, args);
        };
        // Every row below uses the same number, 30000, as head SeqNo and as RelNo, so each report
        // for that head finds them.
        exec(
            "Insert Into Log_Head (SeqNo, Names, SerialNo, UserID, Types, Dates, Gas4Name, "
            "Gas4Full, Gas4Point, Gas4Unit) Values (?,?,?,?,?,?,?,?,?,?)",
            {int32_t(30000), QString(40, QLatin1Char('W')), Serial, User, int32_t(3), Latest, Gas,
             9999.99f, int16_t(2), Unit});
        // Enough calibrations for a second page, whose heading carries the gas caption.
        for (int i = 0; i < 45; ++i)
            exec(
                "Insert Into cHistory (RelNo, Dates, Gas4GasName, Gas4Before, Gas4After, "
                "Gas4Point) Values (?,?,?,?,?,?)",
                {int32_t(30000), Latest, Gas, i == 0 ? -109.0f : -9999.99f, 9999.99f, int16_t(2)});
        // Three rows each of alarm, trouble, power and sensor events, all with the longest texts.
        for (int i = 0; i < 3; ++i) {
            exec("Insert Into Alarm_Event (RelNo, Dates, GasName, Alarm_Type) Values (?,?,?,?)",
                 {int32_t(30000), Latest, Gas, int32_t(-111)});
            exec("Insert Into Trouble_Event (RelNo, Dates, GasName, Alarm_Type) Values (?,?,?,?)",
                 {int32_t(30000), Latest, Gas, int32_t(-111)});
            exec("Insert Into Power_Event (RelNo, Dates, Power_Type) Values (?,?,?)",
                 {int32_t(30000), Latest, false});
            exec(
                "Insert Into SensorHistory (RelNo, Dates, SensorNo, GasName, FullScale) Values "
                "(?,?,?,?,?)",
                {int32_t(30000), Latest, Sensor, Gas, 9999.99f});
        }
        fillGas(interval);
        interval.setDataCount(53999);
        interval.setEventCount(2049);
        fillGas(alarm);
        alarm.setDataCount(3);
        // Readings alternate between the negative and positive extremes, so both widths are
        // printed.
        for (int i = 0; i < 3; ++i) {
            alarm.setDateTimes(i, Latest);
            alarm.setValue(3, i, i == 0 ? -9999.99f : 9999.99f);
            alarm.setValue(4, i, -99.9f);
        }
        // Title row from the resource texts and the gas captions, then one row of extreme readings
        // and one of failure texts in place of readings.
        samples.rows = {
            {platform::LoadResText(5620), platform::LoadResText(5621),
             core::GasCaption(&interval, 3, true), core::GasCaption(&interval, 4, true)},
            {"56048", rt::GeneralDate(Latest), "-9999.99", "-99.9"},
            {"56049", rt::GeneralDate(Latest), "FAIL(BATT.)", "FAIL(BATT.)"}};
        // Gives one date cell a back colour, so a coloured cell is printed too.
        samples.colours[{2, 1}] = 0x00FFFF;
        // Title rows are the first four '|'-separated parts of the resource texts, as the report
        // copies them.
        const QStringList dates =
            platform::LoadResText(5661, {platform::LoadResText(5671)}).split('|');
        const QStringList gases = platform::LoadResText(5662).split('|');
        list.rows = {dates.mid(0, 4), {"9999", Serial, User, rt::GeneralDate(Latest)}};
        values.rows = {gases.mid(0, 4), {"9999", Serial, User, Gas}};
    }
};

// No printed cell reaches the next one, in any report, with the longest values of its fields,
// in either language.
TEST(ReportColumns, NoCellReachesTheNextWithTheLongestValues) {
    // A rig is built inside each language scope, so the resource texts in its tables are those of
    // that language.
    for (const Language language : {Language::English, Language::Japanese}) {
        const testsupport::LanguageScope scope(language);
        SCOPED_TRACE(language == Language::English ? "English" : "Japanese");
        ColumnsRig rig;
        const struct {
            int32_t kind;
            int16_t printType;
            const platform::CellTable* table;
            bool debug;
        } cases[] = {
            {1, 0, &rig.samples, true}, {2, 0, nullptr, true},      {3, 0, nullptr, false},
            {4, 0, &rig.list, false},   {4, 0, &rig.values, false}, {5, 0, nullptr, false},
            {6, 0, nullptr, false},     {7, 0, nullptr, false},     {8, 0, nullptr, false},
        };
        // A fresh PaperPage per case keeps each report's pages and calls apart.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.kind);
            PaperPage page(rig.printers);
            // Debug mode is on only for kinds 1 and 2, and is put back before any assertion can
            // end the case early.
            core::DebugMode = c.debug;
            rig.form.DataType = c.kind;
            rig.form.PrintType = c.printType;
            rig.form.SeqNo = 30000;
            rig.form.IntervalData = &rig.interval;
            rig.form.AlarmData = &rig.alarm;
            rig.form.Table = c.table;
            // Header and then body, as a printed page has them, so the header texts are checked
            // too.
            rig.form.PrintPageHeader(page);
            rig.form.PrintReport(page);
            core::DebugMode = false;
            ASSERT_GT(page.of(RecordingSurface::Call::Text).size(), 10u);
            // Kind 3 must run past one page, so the second page's heading with the gas caption is
            // also checked.
            if (c.kind == 3) {
                EXPECT_GT(page.pages().size(), 1u);
            }
            // On failure gtest prints each clash found, with its page and the twips of overlap.
            EXPECT_EQ(page.clashes(), QStringList());
        }
    }
}

// The last-calibration list with 12-character serial numbers and 10-character user IDs,
// printed into a PDF file and its page saved as a picture, to be looked at.
TEST(ReportColumns, PictureOfTheLastCalibrationList) {
    for (const Language language : {Language::English, Language::Japanese}) {
        const testsupport::LanguageScope scope(language);
        const QString tag = language == Language::English ? "en" : "ja";
        PrintRig rig;
        QTemporaryDir out;
        const QString file = out.filePath("list.pdf");
        MemoryTable list;
        list.rows = {
            platform::LoadResText(5661, {platform::LoadResText(5671)}).split('|').mid(0, 4)};
        // Serial numbers and user IDs of mixed lengths, up to the longest; each row's date is 40
        // days (86400 seconds a day) before the previous one.
        const QStringList serials = {"QM73-0001234", "QM73-000123", Serial, "A1", "QM73-9999999"};
        const QStringList users = {"USER000001", "Tanaka", User, "U1", "MAINTENANC"};
        for (int i = 0; i < serials.size(); ++i)
            list.rows.push_back({QString::number(i + 1), serials[i], users[i],
                                 rt::GeneralDate(Latest.addSeconds(-86400LL * 40 * i))});
        // Always picks the PDF entry, index 1; the scripted file dialog then answers with `file`.
        rig.form.choosePrinter = [](const QStringList&, const QString&) { return 1; };
        rig.dialogs.fileNames.push_back(file);
        rig.form.DataType = 4;
        rig.form.Table = &list;
        rig.form.Form_Load();
        rig.form.GoPrinter();
        ASSERT_TRUE(QFileInfo::exists(file));
        // Pictures go into a folder beside the test program.
        const QString folder = QCoreApplication::applicationDirPath() + "/pictures";
        QDir().mkpath(folder);
        const QString name = folder + "/report-last-calibration-" + tag;
        QProcess p;
        // Renders only page 1 at 100 dots per inch; -singlefile writes `name.png` with no page
        // number added.
        p.start("pdftoppm", {"-r", "100", "-png", "-singlefile", "-f", "1", "-l", "1", file, name});
        // Waits at most 60 seconds for pdftoppm to finish.
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_TRUE(QFileInfo::exists(name + ".png"));
    }
}

}  // namespace
