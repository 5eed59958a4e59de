/*
 * Tests how LoadSettings and SaveSettings read and write the program's tab-separated settings
 * file, moving values between the file, a set of global settings and a SettingsWindow. FakeWindow
 * stands in for the main window and records what the reader sets. The SettingsFile fixture gives
 * each test a temporary program folder and resets the shared globals before and after it.
 * LoadSettings returns an empty optional when the whole file was read, and otherwise a
 * SettingsDamage naming the line where reading stopped; the next save then keeps the old file's
 * beginning in a backup. Saves go through a temporary file, which RemoveTemporarySettingsFiles
 * clears at the next start.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

#include "core/ModMain.h"
#include "core/Settings.h"
#include "graph/uclZvdGraph.h"
#include "platform/StringTable.h"
#include "runtime/Format.h"
#include "runtime/RuntimeError.h"
#include "tests/support/FifoRescue.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/KillPoints.h"
#include "tests/support/Pictures.h"
#include "tests/support/TempProgramFolder.h"

using namespace core;

namespace {

// The main window as far as the settings file sees it.
class FakeWindow : public SettingsWindow {
  public:
    // setWindowState accepts 0 to 2 only, so a "Size Values" line with state 7 becomes a refused
    // value in the damage tests.
    int16_t state = 0;
    // These starting sizes differ from the reader's defaults of 7680 by 5760, so a test can tell
    // whether the reader set them.
    float width = 9000, height = 6000;
    // These are the three check boxes behind "Data Select". Slot 1 starts at 1 so that tests can
    // see the reader clear it.
    int16_t checks[3] = {0, 1, 0};
    graph::uclZvdGraph graph;
    // When set, Width() throws, so a save fails after it has begun collecting values.
    // FailedSaveLeavesTheOldFile uses this to check that the old file survives.
    bool failReads = false;

    int16_t WindowState() const override { return state; }
    void setWindowState(int16_t s) override {
        // The window refuses any state outside 0..2 with error 380 before state changes, as a real
        // property would.
        if (s < 0 || s > 2) throw rt::RuntimeError(380, "Invalid property value");
        state = s;
    }
    float Width() const override {
        if (failReads) throw rt::RuntimeError(380, "Invalid property value");
        return width;
    }
    void setWidth(float w) override { width = w; }
    float Height() const override { return height; }
    void setHeight(float h) override { height = h; }
    // There is no bounds check here, so i must be 0, 1 or 2.
    int16_t chkLog(int i) const override { return checks[i]; }
    void setChkLog(int i, int16_t v) override { checks[i] = v; }
    // The reader stores the first three "Graph Color" values through this object and puts the rest
    // in GraphColors.
    GraphColorProperties& zvdGraph() override { return graph; }
};

// Starting values as the main window gives them before reading the file.
void resetSettings() {
    ExecuteCount = 0;
    SerialLogEnabled = false;
    FactoryRecordSuffix.clear();
    // IrCommNum 4, TimeoutSeconds 3 and RetryLimit 3 are the values that the non-numeric and
    // damage tests expect to find unchanged.
    IrCommNum = 4;
    CommSettings = QStringLiteral("921600,n,8,1");
    TimeoutSeconds = 3;
    RetryLimit = 3;
    AutoCalibrationMode = AutoLoadMode = AutoRemoveData = false;
    SettingsFont = StdFont{false, 0, false, QStringLiteral("Sans"), 9.0, false, false, 400};
    GraphColors.fill(0);
    LimitDays = 0;
    CalibRange.fill(0);
    PrintLineWidths.fill(1);
    CalUnitOnWait = 45;
    CalSpanOnWait = 90;
    CalSpanOffWait = 45;
    CompletelyView = false;
    TrendSearchBefore = -30;
    TrendSearchAfter = 45;
    SettingsPassword = QStringLiteral("start");
    // A default-constructed instrument replaces the old one, so values read in one test do not
    // carry into the next.
    DefaultInstrument = clsInstrument();
}

class SettingsFile : public ::testing::Test {
  protected:
    // Both SetUp and TearDown reset, because the settings are globals shared by every test in the
    // binary. Resetting only before a test would leave the last test's values for other suites.
    void SetUp() override { resetSettings(); }
    void TearDown() override { resetSettings(); }

    // This is the settings file inside the temporary program folder; the directory listings below
    // show it is named QM73.ini.
    QString path() const { return folder.paths().settingsFile(); }
    void write(const QByteArray& content) {
        QFile f(path());
        // ASSERT is usable here because write returns void. WriteOnly truncates, so content
        // replaces whatever the file held.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QByteArray read() const {
        QFile f(path());
        // EXPECT is used rather than ASSERT because gtest's fatal assertions need a void function.
        // A failed open yields an empty array.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    testsupport::TempProgramFolder folder;
    FakeWindow window;
};

}  // namespace

// Fixed examples pin the stored form. The loop then checks properties that any stored password
// must keep.
TEST(Password, ScramblingExamples) {
    EXPECT_EQ(ScrambleText("abc"), "GLILKL");
    EXPECT_EQ(EncodePassword("abc"), "MJSJQJUJUJGK");
    EXPECT_EQ(UnscrambleText("GLILKL"), "abc");
    EXPECT_EQ(DecodePassword("MJSJQJUJUJGK"), "abc");
    EXPECT_EQ(UnscrambleText("GLILKLX"), "abc");  // a last unpaired character is ignored
    EXPECT_EQ(EncodePassword(""), "");
    // These cover punctuation, a tab, a quote, an accented Latin letter and Japanese text; each
    // must come back unchanged.
    for (const QString& p : {QStringLiteral("Pa55 w;rd'\t"), QStringLiteral("caf\u00e9"),
                             QStringLiteral("\u30d1\u30b9")}) {
        const QString stored = EncodePassword(p);
        // Stored text has an even length and no character below code 70. This keeps tab, quote,
        // comma and semicolon out of it, so the stored value stays one token on its line.
        EXPECT_EQ(stored.size() % 2, 0);
        for (QChar c : stored)
            EXPECT_GE(c.unicode(), 70);
        EXPECT_EQ(DecodePassword(stored), p);
    }
    // Characters below that range are not scrambled text, so unscrambling them throws.
    EXPECT_THROW(UnscrambleText("!!"), rt::RuntimeError);
}

// Every key appears once here, after a comment and an empty line, with CRLF line ends.
TEST_F(SettingsFile, ReadsEveryKey) {
    write(
        "; comment\r\n"
        "\r\n"
        "Execute Count\t41\r\n"
        "Serial Log File\ton\r\n"
        "Factory Record Suffix\tF01\r\n"
        "IrCOMM Num\t7\r\n"
        "COMM Settings\t9600,n,8,1\r\n"
        "Timeout\t5\r\n"
        "Retry\t6\r\n"
        "Auto Load Mode\tTrue\tTRUE\tfalse\r\n"
        "Font\t'IPA Gothic'\t11.25\tTrue\tFalse\ttrue\r\n"
        "Graph Color\t1\t15790320\t16728128\t255\t65280\r\n"
        "LIMITDAYS\t180\r\n"
        "Calib. Range\t12.5\t13.5\t0\t100\r\n"
        "DefaultValue1\t60\t20\t7\t2\t10\tTrue\tFalse\t1\r\n"
        "DefaultValue2\t1\t2\t0\t0\t200\r\n"
        "CalUnitOnWait\t100\r\n"
        "CalSpanOnWait\t110\r\n"
        "CalSpanOffWait\t20\r\n"
        "Data Select\tTrue\tTrue\r\n"
        "Size Values\t2\t12000\t8000.5\r\n"
        "Prt Width\t2\t0.5\r\n"
        "Completely View\tTrue\r\n"
        "Trend Search\t-60\t90\r\n"
        "QM-73\tMJSJQJUJUJGK\r\n");
    LoadSettings(path(), window);
    EXPECT_EQ(ExecuteCount, 41);
    // "on" in lower case counts as on.
    EXPECT_TRUE(SerialLogEnabled);
    EXPECT_EQ(FactoryRecordSuffix, "F01");
    EXPECT_EQ(IrCommNum, 7);
    EXPECT_EQ(CommSettings, "921600,n,8,1");  // never read back
    EXPECT_EQ(TimeoutSeconds, 5);
    EXPECT_EQ(RetryLimit, 6);
    // "Auto Load Mode" carries three flags in order: calibration, load, remove. "TRUE" in capitals
    // counts as true too.
    EXPECT_TRUE(AutoCalibrationMode);
    EXPECT_TRUE(AutoLoadMode);
    EXPECT_FALSE(AutoRemoveData);
    // The quotes are removed, and the quoted name with a space stays one value.
    EXPECT_EQ(SettingsFont.name, "IPA Gothic");
    EXPECT_EQ(SettingsFont.size, 11.25);
    EXPECT_TRUE(SettingsFont.bold);
    EXPECT_FALSE(SettingsFont.italic);
    EXPECT_TRUE(SettingsFont.underline);
    // The first three Graph Color values go to the window's graph: 15790320 is 0xF0F0F0 and
    // 16728128 is 0xFF4040.
    EXPECT_EQ(window.graph.ScaleColor(), 1);
    EXPECT_EQ(window.graph.BackColor(), 0xF0F0F0);
    EXPECT_EQ(window.graph.CursorColor(), 0xFF4040);
    EXPECT_EQ(GraphColors[3], 255);
    EXPECT_EQ(GraphColors[4], 65280);
    EXPECT_EQ(LimitDays, 180);
    EXPECT_EQ(CalibRange[0], 12.0f);  // whole numbers, half to even
    // 13.5 goes up to 14 because 14 is even, while 12.5 goes down to 12.
    EXPECT_EQ(CalibRange[1], 14.0f);
    EXPECT_EQ(CalibRange[3], 100.0f);
    const clsInstrument& d = DefaultInstrument;
    EXPECT_EQ(d.CalLimit(), 60);
    EXPECT_EQ(d.LcdBackLight(), 20);
    EXPECT_EQ(d.LcdContrast(), 7);
    EXPECT_EQ(d.AlarmMode(), 2);
    EXPECT_EQ(d.Intervals(), 10);
    // In DefaultValue1, "True" reads as -1 and "False" as 0.
    EXPECT_EQ(d.DispID(), -1);
    EXPECT_EQ(d.DispCalLimit(), 0);
    EXPECT_EQ(d.CalCheck(), 1);
    // DefaultValue2's five values fill LunchBreak, Confermation, AlarmSilence, LogOverWrite and
    // FlowValue in that order.
    EXPECT_EQ(d.LunchBreak(), 1);
    EXPECT_EQ(d.Confermation(), 2);
    EXPECT_EQ(d.AlarmSilence(), 0);
    EXPECT_EQ(d.LogOverWrite(), 0);
    EXPECT_EQ(d.FlowValue(), 200);
    EXPECT_TRUE(d.Change(InstrumentFlag::Change_CalLimit));  // set through its properties
    EXPECT_TRUE(d.Change(InstrumentFlag::Change_Interval));
    EXPECT_EQ(CalUnitOnWait, 100);
    EXPECT_EQ(CalSpanOnWait, 110);
    EXPECT_EQ(CalSpanOffWait, 20);
    // "Data Select True True" sets checks 0 and 2 and clears check 1, which started at 1.
    EXPECT_EQ(window.checks[0], 1);
    EXPECT_EQ(window.checks[1], 0);
    EXPECT_EQ(window.checks[2], 1);
    // "Size Values" gives state, width and height in order, and the height keeps its fraction.
    EXPECT_EQ(window.state, 2);
    EXPECT_EQ(window.width, 12000.0f);
    EXPECT_EQ(window.height, 8000.5f);
    EXPECT_EQ(PrintLineWidths[0], 2.0f);
    EXPECT_EQ(PrintLineWidths[1], 0.5f);
    EXPECT_TRUE(CompletelyView);
    EXPECT_EQ(TrendSearchBefore, -60);
    EXPECT_EQ(TrendSearchAfter, 90);
    // The QM-73 value is decoded as in the password test, so the stored text from that test reads
    // back as "abc".
    EXPECT_EQ(SettingsPassword, "abc");
}

// A non-numeric value gets a fixed default from the reader, not the value held before. Window
// state 1 and size 7680 by 5760 differ from FakeWindow's 0, 9000 and 6000.
TEST_F(SettingsFile, NonNumericValuesTakeTheReaderDefaults) {
    write(
        "IrCOMM Num\tx\nTimeout\t?\nRetry\t\t\nSize Values\tmax\twide\ttall\n"
        "DefaultValue2\ta\tb\tc\td\te\nGraph Color\tr\tg\tb\tc\td\n");
    LoadSettings(path(), window);
    EXPECT_EQ(IrCommNum, 4);
    EXPECT_EQ(TimeoutSeconds, 3);
    EXPECT_EQ(RetryLimit, 3);  // "Retry" without a value is skipped
    EXPECT_EQ(window.state, 1);
    EXPECT_EQ(window.width, 7680.0f);
    EXPECT_EQ(window.height, 5760.0f);
    // A non-numeric DefaultValue2 line gives AlarmSilence 1 and FlowValue 128.
    EXPECT_EQ(DefaultInstrument.AlarmSilence(), 1);
    EXPECT_EQ(DefaultInstrument.FlowValue(), 128);
    EXPECT_EQ(window.graph.BackColor(), 0xF0F0F0);
}

// Each case puts its bad line third, after a comment and "Retry\t9", with "Timeout\t8" after it.
TEST_F(SettingsFile, ReadingStopsAtTheFirstBadValueAndSaysWhere) {
    const struct {
        const char* badLine;
    } cases[] = {{"IrCOMM Num\t40000"},     // beyond 16 bits
                 {"Execute Count\t3E10"},   // beyond 32 bits
                 {"Size Values\t7\t1\t1"},  // the window refuses the state
                 {"QM-73\t!!"}};            // not a scrambled text
    for (const auto& c : cases) {
        // The globals are reset for each case, because the fixture resets them only once per test.
        resetSettings();
        write(QByteArray("; settings\r\nRetry\t9\r\n") + c.badLine + "\r\nTimeout\t8\r\n");
        const std::optional<SettingsDamage> damage = LoadSettings(path(), window);
        EXPECT_EQ(RetryLimit, 9) << c.badLine;
        EXPECT_EQ(TimeoutSeconds, 3) << c.badLine;  // the line after was not read
        ASSERT_TRUE(damage) << c.badLine;
        EXPECT_EQ(damage->lineNumber, 3);
        // The damage holds the bad line without its CRLF.
        EXPECT_EQ(damage->line, c.badLine);
        EXPECT_FALSE(damage->reason.isEmpty());
    }
    // With no bad line the result is empty, so the optional converts to false.
    write("Retry\t9\r\nTimeout\t8\r\n");
    EXPECT_FALSE(LoadSettings(path(), window));
}

// A line far longer than any setting (a bad value, a comment, text without a line end) is never
// read whole: reading stops there, the damage names the line by its number and shows its
// beginning only, and the next save keeps the file's beginning beside the new one.
TEST_F(SettingsFile, AnOverlongLineStopsTheReadingAndIsShownInPart) {
    // 3 MiB of digits, far past the length of any setting.
    const QByteArray huge(3 * 1024 * 1024, '7');
    const struct {
        const char* what;
        QByteArray line, shownStart;
        bool lineEnd;
    } cases[] = {
        {"a bad number", "IrCOMM Num\t" + huge, "IrCOMM Num\t7777", true},
        {"a comment", "; " + huge, "; 7777", true},
        {"the last line without its end", "Timeout\t" + huge, "Timeout\t7777", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetSettings();
        // With lineEnd, a later "Retry\t8" would overwrite 9 if reading went on. Without it, the
        // long line ends the file.
        const QByteArray content =
            "; settings\r\nRetry\t9\r\n" + c.line + (c.lineEnd ? "\r\nRetry\t8\r\n" : "");
        write(content);
        const std::optional<SettingsDamage> damage = LoadSettings(path(), window);
        EXPECT_EQ(RetryLimit, 9);  // the line before it is read, the one after it not
        ASSERT_TRUE(damage);
        EXPECT_EQ(damage->lineNumber, 3);
        EXPECT_TRUE(damage->line.startsWith(QString::fromLatin1(c.shownStart)))
            << damage->line.left(100).toStdString();
        // Whatever the line's length, the shown line is at most 100 characters and the reason at
        // most 200.
        EXPECT_LE(damage->line.size(), 100);
        EXPECT_LE(damage->reason.size(), 200) << damage->reason.left(300).toStdString();
        // The file is left as it is until the settings are next saved, which keeps its
        // beginning.
        EXPECT_EQ(read(), content);
        // A save after a damaged reading writes the backup.
        SaveSettings(path(), window);
        QFile backup(SettingsBackupPath(path()));
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
        // The backup holds at most SettingsBackupLimit bytes of the start, not the whole 3 MiB
        // file.
        EXPECT_TRUE(backup.readAll() == content.left(SettingsBackupLimit));
        backup.close();
        // The backup is removed so that the next case's save writes its own.
        QFile::remove(SettingsBackupPath(path()));
    }
}

// A file far longer than any settings file (megabytes of empty or short lines, a file copied
// there by mistake) is damage where it passes the bound: the lines before are read, the reading
// stops there at once, whatever the size of the rest.
TEST_F(SettingsFile, AFileFarPastAnySettingsFileStopsTheReadingWhereItPassesTheBound) {
    // 2 + 198 + 2 = 202 bytes, CRLF included.
    const QByteArray shortLine = "; " + QByteArray(198, 'x') + "\r\n";  // 202 bytes
    const struct {
        const char* what;
        QByteArray rest;
        int stopsAt;
        QByteArray shown;
    } cases[] = {
        {"empty lines", QByteArray(3 * 1024 * 1024, '\n'), 10001, ""},
        {"short lines", QByteArray("Retry\t8\r\n").repeated(20000), 10001, "Retry\t8"},
        // Fewer lines than the most, more bytes than the most: the line the bound cuts.
        {"long comments", shortLine.repeated(6000), (1024 * 1024 - 11) / 202 + 2,
         "; " + QByteArray(78, 'x') + "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        resetSettings();
        write("Timeout\t9\r\n" + c.rest + "Retry\t7\r\n");
        const std::optional<SettingsDamage> damage = LoadSettings(path(), window);
        EXPECT_EQ(TimeoutSeconds, 9);
        // RetryLimit may hold 8 from the short-lines case; it must not hold 7.
        EXPECT_NE(RetryLimit, 7);  // the line at the end is never reached
        ASSERT_TRUE(damage);
        // Passing a bound is damage in a readable file, not an unreadable one.
        EXPECT_FALSE(damage->unreadable);
        EXPECT_EQ(damage->lineNumber, c.stopsAt);
        EXPECT_EQ(damage->line, QString::fromLatin1(c.shown));
        EXPECT_EQ(damage->reason, LoadResText(5972));
    }
    // A real file of every key, comments and empty lines is far inside the bounds.
    write(QByteArray("; a comment\r\n\r\nRetry\t6\r\n").repeated(90));
    EXPECT_FALSE(LoadSettings(path(), window));
    EXPECT_EQ(RetryLimit, 6);
}

// Why the reading stopped is said in the user's words and language: never the system's or the
// program's own texts, never the tokenizer's limit.
TEST_F(SettingsFile, TheReasonsAreTheUsersWords) {
    // Each case runs in English and in Japanese; LanguageScope sets the language for its block.
    for (const auto language :
         {platform::StringTable::Language::English, platform::StringTable::Language::Japanese}) {
        const testsupport::LanguageScope scope(language);
        const struct {
            const char* what;
            QByteArray content;
            int reason;
        } cases[] = {
            {"a long line", "Retry\t" + QByteArray(40000, '7') + "\r\n", 5971},
            {"a very long line", "Retry\t" + QByteArray(300000, '7') + "\r\n", 5971},
            {"a number out of range", "IrCOMM Num\t40000\r\n", 5973},
            {"a value refused", "Size Values\t7\t1\t1\r\n", 5974},
            {"a password that is no scrambled text", "QM-73\t!!\r\n", 5974},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            resetSettings();
            write(c.content);
            const std::optional<SettingsDamage> damage = LoadSettings(path(), window);
            ASSERT_TRUE(damage);
            EXPECT_EQ(damage->reason, LoadResText(c.reason));
            EXPECT_FALSE(damage->reason.contains("32767"));
        }
    }
}

// A settings file that is a FIFO is read at once as one that cannot be read: nothing waits for
// a writer, and it is told as unreadable.
TEST_F(SettingsFile, AFifoInThePlaceOfTheFileIsNeverWaitedOn) {
    // The FIFO is made with owner read and write. A blocking open for reading would wait until
    // some writer opened it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    testsupport::FifoRescue rescue(path());
    const std::optional<SettingsDamage> damage = LoadSettings(path(), window);
    ASSERT_TRUE(damage);
    EXPECT_TRUE(damage->unreadable);
    EXPECT_EQ(damage->reason, LoadResText(5975));
    // finish() returning true is taken as the sign that the reading waited on the FIFO.
    EXPECT_FALSE(rescue.finish()) << "the reading waited on the file";
    // RetryLimit keeps its reset value, because nothing was read.
    EXPECT_EQ(RetryLimit, 3);
}

TEST_F(SettingsFile, SaveAfterADamagedLineKeepsTheOldFileOnce) {
    const QByteArray damaged = "Retry\t9\r\nIrCOMM Num\t40000\r\nTimeout\t8\r\n";
    write(damaged);
    ASSERT_TRUE(LoadSettings(path(), window));
    SaveSettings(path(), window);
    QFile backup(SettingsBackupPath(path()));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    // The backup holds the damaged file byte for byte.
    EXPECT_EQ(backup.readAll(), damaged);
    backup.close();
    // The new file is written from the globals, so it keeps Retry 9.
    EXPECT_TRUE(read().contains("\r\nRetry\t9\r\n"));

    // Later saves leave the backup alone, as does a save after a reading without damage.
    TimeoutSeconds = 7;
    SaveSettings(path(), window);
    // This load finds no damage, so the save after it has no cause to touch the backup.
    EXPECT_FALSE(LoadSettings(path(), window));
    SaveSettings(path(), window);
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), damaged);
}

// What stands in the file's place may be of any size (a disk image copied there by mistake):
// the backup keeps its beginning only, so the save takes as long as that of a real file.
TEST_F(SettingsFile, TheBackupOfAHugeDamagedFileKeepsItsBeginningOnly) {
    const QByteArray head = "Retry\t9\r\nIrCOMM Num\t40000\r\nTimeout\t8\r\n";
    write(head);
    {
        // Sparse: no time nor room is spent on making it.
        QFile file(path());
        ASSERT_TRUE(file.resize(qint64(1) << 30));
    }
    ASSERT_TRUE(LoadSettings(path(), window));
    SaveSettings(path(), window);
    QFile backup(SettingsBackupPath(path()));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    // The backup is exactly SettingsBackupLimit bytes, whatever the size of the damaged file.
    EXPECT_EQ(backup.size(), SettingsBackupLimit);
    EXPECT_TRUE(backup.read(head.size()) == head);
    EXPECT_TRUE(read().contains("\r\nRetry\t9\r\n"));
}

TEST_F(SettingsFile, NoBackupWithoutDamage) {
    write("Retry\t9\r\n");
    EXPECT_FALSE(LoadSettings(path(), window));
    SaveSettings(path(), window);
    // Without damage, no save writes a backup.
    EXPECT_FALSE(QFile::exists(SettingsBackupPath(path())));
}

// With no file at all, loading changes nothing.
TEST_F(SettingsFile, MissingOrCommentOnlyFileChangesNothing) {
    LoadSettings(path(), window);
    EXPECT_EQ(SettingsPassword, "start");
    EXPECT_EQ(IrCommNum, 4);
    // A file of comment lines only changes nothing either.
    write(";\n;            QM-73 Data logger program\n;\n");
    LoadSettings(path(), window);
    EXPECT_EQ(SettingsPassword, "start");
    // The window is untouched: state stays 0 and check 1 stays set.
    EXPECT_EQ(window.state, 0);
    EXPECT_EQ(window.checks[1], 1);
}

// A key line with fewer values than the key takes sets only the values given.
TEST_F(SettingsFile, ShortKeyLineLeavesMissingValuesAsTheyWere) {
    write(
        "Font\t'Wide Name'\t12\tTrue\tTrue\tTrue\n"
        "Auto Load Mode\tTrue\n"
        "Trend Search\t10\n");
    LoadSettings(path(), window);
    // The single value fills the first of the three flags.
    EXPECT_TRUE(AutoCalibrationMode);
    EXPECT_FALSE(AutoLoadMode);  // not taken from the Font line's slots
    EXPECT_FALSE(AutoRemoveData);
    EXPECT_EQ(TrendSearchBefore, 10);
    // The missing second trend value stays at 45.
    EXPECT_EQ(TrendSearchAfter, 45);
}

// Keys match without regard to case. Each save writes the count that was read plus one.
TEST_F(SettingsFile, LowerCaseKeyAndCountOnSave) {
    const struct {
        const char* line;
        int32_t read;
        const char* written;
    } cases[] = {{"execute count\t7", 7, "8"},
                 {"Execute Count\t2147483647", 2147483647, "1"},  // starts again at 1
                 {"Execute Count\t-1", -1, "0"}};
    for (const auto& c : cases) {
        resetSettings();
        write(QByteArray(c.line) + "\r\n");
        LoadSettings(path(), window);
        EXPECT_EQ(ExecuteCount, c.read) << c.line;
        SaveSettings(path(), window);
        SaveSettings(path(), window);  // every save of one run writes the same count
        EXPECT_TRUE(read().contains(QByteArray("\r\nExecute Count\t") + c.written + "\r\n"))
            << c.line;
        // The count in memory stays what was read, so repeated saves in one run do not add up.
        EXPECT_EQ(ExecuteCount, c.read);
    }
}

// Quotes let a suffix hold a tab.
TEST_F(SettingsFile, QuotedSuffixRoundTripsExactly) {
    write("Factory Record Suffix\t'A\tB'\r\n");
    LoadSettings(path(), window);
    EXPECT_EQ(FactoryRecordSuffix, "A\tB");

    // A fixed time makes two saves write the same header line.
    const rt::OleDate now = *rt::OleDate::fromCivil(2026, 12, 10, 13, 51, 14);
    // A tab, a semicolon and a space would each break an unquoted value.
    for (const QString suffix : {"A\tB", "x;y", "F 01"}) {
        resetSettings();
        FactoryRecordSuffix = suffix;
        SaveSettings(path(), window, now);
        const QByteArray first = read();
        EXPECT_TRUE(first.contains("\r\nFactory Record Suffix\t'" + suffix.toUtf8() + "'\r\n"));
        resetSettings();
        LoadSettings(path(), window);
        EXPECT_EQ(FactoryRecordSuffix, suffix);
        SaveSettings(path(), window, now);
        // The same file, but for the run count that every reading and saving raises.
        EXPECT_EQ(read(), QByteArray(first).replace("Execute Count\t1\r", "Execute Count\t2\r"))
            << suffix.toStdString();
    }
}

// Bytes 0xE9 and 0xFC standing alone are not valid UTF-8, so they are read as Latin-1 letters.
TEST_F(SettingsFile, ReadsAnOldLatin1File) {
    write("Factory Record Suffix\tCaf\xe9\r\nFont\t'Gr\xfcn'\t9\tFalse\tFalse\tFalse\r\n");
    LoadSettings(path(), window);
    EXPECT_EQ(FactoryRecordSuffix, QStringLiteral("Caf\u00e9"));
    EXPECT_EQ(SettingsFont.name, QStringLiteral("Gr\u00fcn"));
}

// Every saved value is set, and the whole file is compared with the expected text.
TEST_F(SettingsFile, SavedLayoutIsExact) {
    ExecuteCount = 41;
    SerialLogEnabled = true;
    FactoryRecordSuffix = "F01";
    IrCommNum = 5;
    TimeoutSeconds = 0;
    RetryLimit = 4;
    AutoCalibrationMode = true;
    AutoRemoveData = true;
    SettingsFont = StdFont{true, 0, false, "IPA Gothic", 11.25, false, false, 700};
    window.graph.setScaleColor(1);
    window.graph.setBackColor(15790320);
    window.graph.setCursorColor(16728128);
    GraphColors[3] = 255;
    GraphColors[4] = 65280;
    // Five ranges are held, but only the first four are written.
    CalibRange = {12, 14, 0, 100, 0};
    clsInstrument& d = DefaultInstrument;
    d.setCalLimit(90);
    d.setLcdBackLight(30);
    d.setLcdContrast(8);
    d.setAlarmMode(1);
    d.setIntervals(5);
    d.setDispID(-1);
    d.setAlarmSilence(1);
    d.setLogOverWrite(1);
    d.setFlowValue(128);
    CalUnitOnWait = 120;
    CalSpanOnWait = 90;
    CalSpanOffWait = 30;
    window.checks[0] = 1;
    window.state = 0;
    window.width = 7680;
    window.height = 5760;
    // Only the first two print widths are written.
    PrintLineWidths = {1, 2.5f, 0};
    SettingsPassword = "abc";
    // A fixed time makes the "Last update" header line predictable.
    const rt::OleDate now = *rt::OleDate::fromCivil(2026, 12, 10, 13, 51, 14);

    SaveSettings(path(), window, now);

    // Execute Count is written as 42, one above the 41 held. Each value has its section comment
    // block, with CRLF line ends and tab separators.
    const QString expected =
        ";\r\n"
        ";            QM-73 Data logger program\r\n"
        ";      Last update = " +
        rt::GeneralDate(now) +
        "\r\n"
        ";         Delimiter is tab,comma(,) character\r\n"
        ";           This file is changed set menu\r\n"
        ";\r\n"
        "; Copyright (C) Norvane Sensing Co., Ltd.\r\n"
        ";\r\n"
        "\r\n"
        "Execute Count\t42\r\n"
        "Serial Log File\tON\r\n"
        "Factory Record Suffix\t'F01'\r\n"
        "IrCOMM Num\t5\r\n"
        "COMM Settings\t921600,n,8,1\r\n"
        "Timeout\t3\r\n"
        "Retry\t4\r\n"
        "\r\n;\r\n; Formats = Auto calibration, Autoload enable, Auto remove data enable\r\n;\r\n"
        "Auto Load Mode\tTrue\tFalse\tTrue\r\n"
        "\r\n;\r\n; Formats = Name , Size , Bold , Italic , Underline (Font setting)\r\n;\r\n"
        "Font\t'IPA Gothic'\t11.25\tTrue\tFalse\tFalse\r\n"
        "\r\n;\r\n; Formats = Scale , Back , Cursor (RGB) (Color datas), Gas , Temperature "
        "\r\n;\r\n"
        "Graph Color\t1\t15790320\t16728128\t255\t65280\r\n"
        "\r\n;\r\n; Formats = Gas1...Gas4 (Calibration Range ... Serial Value Format)\r\n;\r\n"
        "Calib. Range\t12\t14\t0\t100\r\n"
        "\r\n;\r\n; Gas Instrument Information.\r\n;\r\n"
        "; CalibLimit, BackLightTime, Lcd Contrant, AlarmPattern,   IntervalCycle,  ID Display, "
        "Cal Disp,   Cal Proc\r\n"
        "DefaultValue1\t90\t30\t8\t1\t5\tTrue\tFalse\t0\r\n"
        "; LunchBreak, Confermation, AlarmSilence, Overwrite, FlowDA\r\n"
        "DefaultValue2\t0\t0\t1\t1\t128\r\n"
        ";\r\n;\r\n; Calibration Timer 1 : Cal.Unit On After Zero Calib, Bitween wait time.\r\n"
        "CalUnitOnWait\t120\r\n"
        "; Calibration Timer 2 : Span Gas valve On To Span Calib, Bitween wait time.\r\n"
        "CalSpanOnWait\t90\r\n"
        "; Calibration Timer 3 : Span valve Off After Cal.Unit Off, Bitween wait time.\r\n"
        "CalSpanOffWait\t30\r\n"
        "\r\n; \r\n; Format = SerialNo,UserID\r\n"
        "Data Select\tTrue\tFalse\r\n"
        "\r\n;\r\n; Formats = Form status , Form width , Form height (Twips value)\r\n;\r\n"
        "Size Values\t0\t7680\t5760\r\n"
        "\r\n;\r\n; Formats = Printing Data Line Width, Printing Scale Line Width\r\n;\r\n"
        "Prt Width\t1\t2.5\r\n"
        "\r\n;\r\n; Format = True or False\r\n;\r\n"
        "Completely View\tFalse\r\n"
        "\r\n;\r\n; ; Format = Before Event , After Event\r\n;\r\n"
        "Trend Search\t-30\t45\r\n"
        "\r\n;\r\n"
        "QM-73\tMJSJQJUJUJGK\r\n";
    // The file is decoded as UTF-8 before comparing.
    EXPECT_EQ(QString::fromUtf8(read()), expected);
}

TEST_F(SettingsFile, SaveAndLoadRoundTrip) {
    SettingsFont.name = "Noto Sans CJK";
    // A non-Latin password survives encoding and decoding.
    SettingsPassword = QStringLiteral("\u79d8\u5bc6 pw");
    LimitDays = 30;
    window.checks[2] = 1;
    window.graph.setCursorColor(0x123456);
    SaveSettings(path(), window);
    const QByteArray saved = read();
    // LIMITDAYS is read but never written, so LimitDays 30 does not reach the file.
    EXPECT_FALSE(saved.contains("LIMITDAYS"));

    resetSettings();
    FakeWindow other;
    LoadSettings(path(), other);
    EXPECT_EQ(SettingsFont.name, "Noto Sans CJK");
    EXPECT_EQ(SettingsPassword, QStringLiteral("\u79d8\u5bc6 pw"));
    EXPECT_EQ(other.checks[2], 1);
    // Reading Data Select clears check 1 in the fresh window, whose check 1 starts at 1.
    EXPECT_EQ(other.checks[1], 0);
    EXPECT_EQ(other.graph.CursorColor(), 0x123456);
    // This value was never set, so it is written as -30 and read back as -30.
    EXPECT_EQ(TrendSearchBefore, -30);
}

// An empty text is written as its key and a tab. Reading such a line leaves the value held before.
TEST_F(SettingsFile, EmptyTextsAreWrittenAsKeyAndTabAndSkippedOnReading) {
    SettingsPassword.clear();
    FactoryRecordSuffix.clear();
    SaveSettings(path(), window);
    const QByteArray saved = read();
    EXPECT_TRUE(saved.endsWith("\r\nQM-73\t\r\n"));
    EXPECT_TRUE(saved.contains("\r\nFactory Record Suffix\t\r\n"));
    SettingsPassword = "kept";
    FactoryRecordSuffix = "kept";
    LoadSettings(path(), window);
    EXPECT_EQ(SettingsPassword, "kept");
    EXPECT_EQ(FactoryRecordSuffix, "kept");
}

TEST_F(SettingsFile, FailedSaveLeavesTheOldFile) {
    write("Retry\t9\r\n");
    // The window throws while the save collects values.
    window.failReads = true;
    EXPECT_THROW(SaveSettings(path(), window), rt::RuntimeError);
    // The old file is unchanged.
    EXPECT_EQ(read(), "Retry\t9\r\n");

    window.failReads = false;
    // The folder in this path does not exist.
    const QString nowhere = folder.path() + "/missing/QM73.ini";
    try {
        SaveSettings(nowhere, window);
        // Reaching this line means the save did not throw.
        FAIL();
    } catch (const rt::RuntimeError& e) {
        // The error is ErrPathAccess, and its description names the path.
        EXPECT_EQ(e.number(), rt::ErrPathAccess);
        EXPECT_TRUE(e.description().contains(nowhere));
    }
    EXPECT_EQ(read(), "Retry\t9\r\n");
}

TEST_F(SettingsFile, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    write("Retry\t9\r\n");
    // The file gets owner read and write only, and the save must keep exactly that.
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner));
    // A save that was cut short left its temporary file, half written.
    QFile stale(SettingsTemporaryPath(path()));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("Retry\t");
    stale.close();

    TimeoutSeconds = 7;
    SaveSettings(path(), window);
    const QByteArray saved = read();
    EXPECT_TRUE(saved.startsWith(";\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("\r\nTimeout\t7\r\n"));
    EXPECT_TRUE(saved.endsWith("\r\nQM-73\t" + EncodePassword(SettingsPassword).toUtf8() + "\r\n"));
    // Only QM73.ini is left: the stale temporary file is gone and the save leaves none of its own.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"QM73.ini"});
    // The file keeps the access the user gave it.
    const QFile::Permissions everyone = {QFile::ReadOwner, QFile::WriteOwner, QFile::ExeOwner,
                                         QFile::ReadGroup, QFile::WriteGroup, QFile::ExeGroup,
                                         QFile::ReadOther, QFile::WriteOther, QFile::ExeOther};
    // The permission bits are still owner read and write, and nothing else.
    EXPECT_EQ(QFile::permissions(path()) & everyone, QFile::ReadOwner | QFile::WriteOwner);
}

// A settings file that is a symbolic link stays one: the file it leads to gets the settings,
// written beside it whole. A save cut short there leaves its temporary file beside that file,
// which the next start removes.
TEST_F(SettingsFile, ASettingsFileThatIsALinkStaysOneAndItsTargetGetsTheSettings) {
    QDir().mkpath(folder.path() + "/kept");
    const QString target = folder.path() + "/kept/settings.ini";
    QFile real(target);
    ASSERT_TRUE(real.open(QIODevice::WriteOnly));
    real.write("Retry\t9\r\n");
    real.close();
    // The link target is relative, resolved from the folder that holds the link.
    ASSERT_TRUE(QFile::link("kept/settings.ini", path()));
    LoadSettings(path(), window);
    EXPECT_EQ(RetryLimit, 9);
    TimeoutSeconds = 7;
    SaveSettings(path(), window);
    // The path is still a link to the same target.
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(QFileInfo(path()).symLinkTarget(), target);
    EXPECT_TRUE(read().contains("\r\nTimeout\t7\r\n"));
    // No temporary file is left beside the target.
    EXPECT_EQ(QDir(folder.path() + "/kept").entryList(QDir::Files | QDir::Hidden),
              QStringList{"settings.ini"});

    // The temporary path is taken from the target, not from the link.
    QFile stale(SettingsTemporaryPath(target));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("Retry\t");
    stale.close();
    // Called with the link's path, this finds and removes the temporary file beside the target,
    // keeping the link and the target.
    RemoveTemporarySettingsFiles(path());
    EXPECT_FALSE(QFileInfo::exists(SettingsTemporaryPath(target)));
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
}

// Only the save's own temporary file goes: the user's copies of the settings file stay,
// whatever their names.
TEST_F(SettingsFile, OnlyTheSavesOwnTemporaryFileIsRemoved) {
    // These names look like backups or versions of the settings file.
    const QStringList kept = {"QM73.ini",        "QM73.ini.backup", "QM73.ini.before",
                              "QM73.ini.2024v1", "QM73.ini.a1B2c3", "QM73.ini.bak"};
    // The ".tmp" name is created too but is absent from the expected list, so it is the only file
    // expected to go.
    for (const QString& name : kept + QStringList{"QM73.ini.tmp"}) {
        QFile f(folder.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Retry\t3\r\n");
    }
    RemoveTemporarySettingsFiles(path());
    QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(left, expected);
}

// A settings file that cannot be read changes nothing, is told with its reason in the user's
// words, and no save writes over it; once it can be read again, saves go on.
TEST_F(SettingsFile, AFileThatCannotBeReadIsToldAndNeverWrittenOver) {
    // If read, these two keys would change ExecuteCount and AutoLoadMode.
    const QByteArray content = "Execute Count\t77\r\nAuto Load Mode\tTrue\tTrue\tFalse\r\n";
    write(content);
    // The owner may write but not read the file.
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::WriteOwner));
    std::optional<SettingsDamage> damage;
    {
        // The reading happens only inside this FilePermissionsEnforced scope.
        const testsupport::FilePermissionsEnforced asAUser;
        damage = LoadSettings(path(), window);
    }
    ASSERT_TRUE(damage);
    EXPECT_TRUE(damage->unreadable);
    // The reason is plain text for the user.
    EXPECT_EQ(damage->reason, "this user may not read it");
    EXPECT_EQ(ExecuteCount, 0);
    EXPECT_FALSE(AutoLoadMode);
    // The save must throw with a description naming the path, instead of writing over the file.
    try {
        SaveSettings(path(), window);
        ADD_FAILURE() << "written over";
    } catch (const rt::RuntimeError& e) {
        EXPECT_TRUE(e.description().contains(path())) << e.what();
    }
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(read(), content);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"QM73.ini"});

    // Readable again (the user mended its permissions): read, then saved as usual.
    EXPECT_FALSE(LoadSettings(path(), window));
    EXPECT_EQ(ExecuteCount, 77);
    SaveSettings(path(), window);
    // 77 is read and 78 is written.
    EXPECT_TRUE(read().contains("\r\nExecute Count\t78\r\n"));
}

// A save killed at any step, after a read that stopped at a damaged line: the next start finds
// the settings file old or new, whole, its backup absent or whole, and nothing else.
TEST_F(SettingsFile, ASaveKilledAnywhereLeavesTheOldFileOrTheNewOneWhole) {
    const QByteArray old = "Retry\t5\r\nIrCOMM Num\t40000\r\nRetry\t7\r\n";
    write(old);
    ASSERT_TRUE(LoadSettings(path(), window));
    // KillPoints gathers points during the save, each with a copy of the folder in point.copy,
    // until stop().
    testsupport::KillPoints kills(folder.path());
    SaveSettings(path(), window);
    kills.stop();
    const QByteArray saved = read();
    // Old and new must differ, or the check below would prove nothing.
    ASSERT_NE(saved, old);
    EXPECT_GE(kills.points().size(), 6u);
    for (const auto& point : kills.points()) {
        SCOPED_TRACE(point.path.toStdString());
        const QString copy = point.copy + "/QM73.ini";
        // This clears leftovers as the next start would.
        RemoveTemporarySettingsFiles(copy);
        QFile ini(copy), backup(SettingsBackupPath(copy));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QByteArray now = ini.readAll();
        // The file must be the whole old file or the whole new one.
        EXPECT_TRUE(now == old || now == saved);
        // The backup may be absent. If present, it must match the old file exactly.
        if (backup.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(backup.readAll(), old);
        }
        QStringList files = QDir(point.copy).entryList(QDir::Files | QDir::Hidden);
        // With the backup excluded, any name besides QM73.ini is a leftover.
        files.removeAll("QM73.ini.bak");
        EXPECT_EQ(files, QStringList{"QM73.ini"});
    }
}
