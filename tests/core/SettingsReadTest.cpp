#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <cerrno>
#include <optional>
#include <vector>

#include "core/ModMain.h"
#include "core/SaveFolder.h"
#include "core/settings/PasswordScramble.h"
#include "core/settings/Settings.h"
#include "platform/Causes.h"
#include "platform/FileSteps.h"
#include "platform/StringTable.h"
#include "runtime/RuntimeError.h"
#include "tests/core/SettingsRig.h"
#include "tests/support/FifoRescue.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/Pictures.h"
#include "tests/support/SlowSteps.h"

using namespace core;
using testsupport::resetSettings;
using testsupport::SettingsFile;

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
        "Save Folder\t'/home/kim/Reports'\r\n"
        "QM-73\tMJSJQJUJUJGK\r\n");
    LoadSettings(path(), window);
    EXPECT_EQ(ExecuteCount, 41);
    EXPECT_TRUE(SerialLogEnabled);
    EXPECT_EQ(FactoryRecordSuffix, "F01");
    EXPECT_EQ(IrCommNum, 7);
    EXPECT_EQ(CommSettings, "921600,n,8,1");  // never read back
    EXPECT_EQ(TimeoutSeconds, 5);
    EXPECT_EQ(RetryLimit, 6);
    EXPECT_TRUE(AutoCalibrationMode);
    EXPECT_TRUE(AutoLoadMode);
    EXPECT_FALSE(AutoRemoveData);
    EXPECT_EQ(SettingsFont.name, "IPA Gothic");
    EXPECT_EQ(SettingsFont.size, 11.25);
    EXPECT_TRUE(SettingsFont.bold);
    EXPECT_FALSE(SettingsFont.italic);
    EXPECT_TRUE(SettingsFont.underline);
    EXPECT_EQ(window.graph.ScaleColor(), 1);
    EXPECT_EQ(window.graph.BackColor(), 0xF0F0F0);
    EXPECT_EQ(window.graph.CursorColor(), 0xFF4040);
    EXPECT_EQ(GraphColors[3], 255);
    EXPECT_EQ(GraphColors[4], 65280);
    EXPECT_EQ(LimitDays, 180);
    EXPECT_EQ(CalibRange[0], 12.0f);  // whole numbers, half to even
    EXPECT_EQ(CalibRange[1], 14.0f);
    EXPECT_EQ(CalibRange[3], 100.0f);
    const clsInstrument& d = DefaultInstrument;
    EXPECT_EQ(d.CalLimit(), 60);
    EXPECT_EQ(d.LcdBackLight(), 20);
    EXPECT_EQ(d.LcdContrast(), 7);
    EXPECT_EQ(d.AlarmMode(), 2);
    EXPECT_EQ(d.Intervals(), 10);
    EXPECT_EQ(d.DispID(), -1);
    EXPECT_EQ(d.DispCalLimit(), 0);
    EXPECT_EQ(d.CalCheck(), 1);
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
    EXPECT_EQ(window.checks[0], 1);
    EXPECT_EQ(window.checks[1], 0);
    EXPECT_EQ(window.checks[2], 1);
    EXPECT_EQ(window.state, 2);
    EXPECT_EQ(window.width, 12000.0f);
    EXPECT_EQ(window.height, 8000.5f);
    EXPECT_EQ(PrintLineWidths[0], 2.0f);
    EXPECT_EQ(PrintLineWidths[1], 0.5f);
    EXPECT_TRUE(CompletelyView);
    EXPECT_EQ(TrendSearchBefore, -60);
    EXPECT_EQ(TrendSearchAfter, 90);
    EXPECT_EQ(SettingsPassword, "abc");
    EXPECT_EQ(LastSaveFolder, "/home/kim/Reports");
}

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
    EXPECT_EQ(DefaultInstrument.AlarmSilence(), 1);
    EXPECT_EQ(DefaultInstrument.FlowValue(), 128);
    EXPECT_EQ(window.graph.BackColor(), 0xF0F0F0);
}

TEST_F(SettingsFile, ReadingStopsAtTheFirstBadValueAndSaysWhere) {
    const struct {
        const char* badLine;
    } cases[] = {{"IrCOMM Num\t40000"},     // beyond 16 bits
                 {"Execute Count\t3E10"},   // beyond 32 bits
                 {"Size Values\t7\t1\t1"},  // the window refuses the state
                 {"QM-73\t!!"}};            // not a scrambled text
    for (const auto& c : cases) {
        resetSettings();
        write(QByteArray("; settings\r\nRetry\t9\r\n") + c.badLine + "\r\nTimeout\t8\r\n");
        const std::optional<SettingsDamage> damage = LoadSettings(path(), window);
        EXPECT_EQ(RetryLimit, 9) << c.badLine;
        EXPECT_EQ(TimeoutSeconds, 3) << c.badLine;  // the line after was not read
        ASSERT_TRUE(damage) << c.badLine;
        EXPECT_EQ(damage->lineNumber, 3);
        EXPECT_EQ(damage->line, c.badLine);
        EXPECT_FALSE(damage->reason.isEmpty());
    }
    write("Retry\t9\r\nTimeout\t8\r\n");
    EXPECT_FALSE(LoadSettings(path(), window));
}

// A line far longer than any setting (a bad value, a comment, text without a line end) is never
// read whole: reading stops there, the damage names the line by its number and shows its
// beginning only, and the next save keeps the file's beginning beside the new one.
TEST_F(SettingsFile, AnOverlongLineStopsTheReadingAndIsShownInPart) {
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
        const QByteArray content =
            "; settings\r\nRetry\t9\r\n" + c.line + (c.lineEnd ? "\r\nRetry\t8\r\n" : "");
        write(content);
        const std::optional<SettingsDamage> damage = LoadSettings(path(), window);
        EXPECT_EQ(RetryLimit, 9);  // the line before it is read, the one after it not
        ASSERT_TRUE(damage);
        EXPECT_EQ(damage->lineNumber, 3);
        EXPECT_TRUE(damage->line.startsWith(QString::fromLatin1(c.shownStart)))
            << damage->line.left(100).toStdString();
        EXPECT_LE(damage->line.size(), 100);
        EXPECT_LE(damage->reason.size(), 200) << damage->reason.left(300).toStdString();
        // The file is left as it is until the settings are next saved, which keeps its
        // beginning.
        EXPECT_EQ(read(), content);
        SaveSettings(path(), window);
        QFile backup(SettingsBackupPath(path()));
        ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
        EXPECT_TRUE(backup.readAll() == content.left(SettingsBackupLimit));
        backup.close();
        QFile::remove(SettingsBackupPath(path()));
    }
}

// A file far longer than any settings file (megabytes of empty or short lines, a file copied
// there by mistake) is damage where it passes the bound: the lines before are read, the reading
// stops there at once, whatever the size of the rest.
TEST_F(SettingsFile, AFileFarPastAnySettingsFileStopsTheReadingWhereItPassesTheBound) {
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
        EXPECT_NE(RetryLimit, 7);  // the line at the end is never reached
        ASSERT_TRUE(damage);
        EXPECT_FALSE(damage->unreadable);
        EXPECT_EQ(damage->lineNumber, c.stopsAt);
        EXPECT_EQ(damage->line, QString::fromLatin1(c.shown));
        EXPECT_EQ(damage->reason, platform::LoadResText(5972));
    }
    // A real file of every key, comments and empty lines is far inside the bounds.
    write(QByteArray("; a comment\r\n\r\nRetry\t6\r\n").repeated(90));
    EXPECT_FALSE(LoadSettings(path(), window));
    EXPECT_EQ(RetryLimit, 6);
}

// Why the reading stopped is said in the user's words and language: never the system's or the
// program's own texts, never the tokenizer's limit.
TEST_F(SettingsFile, TheReasonsAreTheUsersWords) {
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
            EXPECT_EQ(damage->reason, platform::LoadResText(c.reason));
            EXPECT_FALSE(damage->reason.contains("32767"));
        }
    }
}

// A settings file that is a FIFO is read at once as one that cannot be read: nothing waits for
// a writer, and it is told as unreadable.
TEST_F(SettingsFile, AFifoInThePlaceOfTheFileIsNeverWaitedOn) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    testsupport::FifoRescue rescue(path());
    const std::optional<SettingsDamage> damage = LoadSettings(path(), window);
    ASSERT_TRUE(damage);
    EXPECT_TRUE(damage->unreadable);
    EXPECT_EQ(damage->reason, platform::LoadResText(5975));
    EXPECT_FALSE(rescue.finish()) << "the reading waited on the file";
    EXPECT_EQ(RetryLimit, 3);
}

TEST_F(SettingsFile, MissingOrCommentOnlyFileChangesNothing) {
    LoadSettings(path(), window);
    EXPECT_EQ(SettingsPassword, "start");
    EXPECT_EQ(IrCommNum, 4);
    write(";\n;            QM-73 Data logger program\n;\n");
    LoadSettings(path(), window);
    EXPECT_EQ(SettingsPassword, "start");
    EXPECT_EQ(window.state, 0);
    EXPECT_EQ(window.checks[1], 1);
}

TEST_F(SettingsFile, ShortKeyLineLeavesMissingValuesAsTheyWere) {
    write(
        "Font\t'Wide Name'\t12\tTrue\tTrue\tTrue\n"
        "Auto Load Mode\tTrue\n"
        "Trend Search\t10\n");
    LoadSettings(path(), window);
    EXPECT_TRUE(AutoCalibrationMode);
    EXPECT_FALSE(AutoLoadMode);  // not taken from the Font line's slots
    EXPECT_FALSE(AutoRemoveData);
    EXPECT_EQ(TrendSearchBefore, 10);
    EXPECT_EQ(TrendSearchAfter, 45);
}

TEST_F(SettingsFile, ReadsAnOldLatin1File) {
    write("Factory Record Suffix\tCaf\xe9\r\nFont\t'Gr\xfcn'\t9\tFalse\tFalse\tFalse\r\n");
    LoadSettings(path(), window);
    EXPECT_EQ(FactoryRecordSuffix, QStringLiteral("Caf\u00e9"));
    EXPECT_EQ(SettingsFont.name, QStringLiteral("Gr\u00fcn"));
}

// The settings file's open and its reads are steps of the disk layer: one the disk refuses, the
// open, the first read or one part-way through the file, leaves the file unread (never taken as
// a shorter one), told by the cause in the user's words, and no save writes over it. Once the
// disk reads it again, it is read whole.
TEST_F(SettingsFile, AnOpenOrAReadTheDiskRefusesIsToldByItsCause) {
    using platform::FileStep;
    const struct {
        const char* name;
        FileStep step;
        int nth;  // the step refused: the first of its kind, the second...
        int error;
        int reason;
    } cases[] = {
        {"the open, not permitted", FileStep::OpenRead, 1, EACCES, 5976},
        {"the open, not there", FileStep::OpenRead, 1, ENOENT, 5977},
        {"the open, the disk failing", FileStep::OpenRead, 1, EIO, 5978},
        {"the first read, the disk failing", FileStep::Read, 1, EIO, 5978},
        {"the first read, not permitted", FileStep::Read, 1, EACCES, 5976},
        {"a read part-way, the disk failing", FileStep::Read, 2, EIO, 5978},
    };
    // Larger than one read takes: its last setting lies past the first.
    QByteArray content = "Execute Count\t77\r\n";
    while (content.size() < 100 * 1024)
        content += "; a comment of the settings file, as long as it goes on\r\n";
    content += "Retry\t5\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetSettings();
        write(content);
        int seen = 0;
        platform::setFileStepWatcher([this, &c, &seen](FileStep step, const QString& at) {
            return step == c.step && at == path() && ++seen == c.nth ? c.error : 0;
        });
        const std::optional<SettingsDamage> damage = LoadSettings(path(), window);
        platform::setFileStepWatcher({});
        ASSERT_TRUE(damage);
        EXPECT_TRUE(damage->unreadable);
        EXPECT_EQ(damage->reason, platform::LoadResText(c.reason));
        EXPECT_EQ(ExecuteCount, 0);
        EXPECT_EQ(RetryLimit, 3);
        EXPECT_THROW(SaveSettings(path(), window), rt::RuntimeError);
        EXPECT_EQ(read(), content);

        EXPECT_FALSE(LoadSettings(path(), window));
        EXPECT_EQ(ExecuteCount, 77);
        EXPECT_EQ(RetryLimit, 5);
    }
}

// The settings file is looked at, opened and read off the window thread, whose events go on
// meanwhile: on a disk where each of its steps lasts until the window's event loop has gone
// round, none is taken on the window thread and none holds its events.
TEST_F(SettingsFile, TheFileIsReadOffTheWindowThreadWhoseEventsGoOn) {
    write("Retry\t5\r\n");
    {
        const testsupport::SlowSteps slow(
            [this](platform::FileStep, const QString& at) { return at == path(); }, 400);
        EXPECT_FALSE(LoadSettings(path(), window));
        // Read until a read gives nothing: the file's bytes, then its end.
        EXPECT_EQ(slow.kinds(), (std::vector<platform::FileStep>{platform::FileStep::OpenRead,
                                                                 platform::FileStep::Read,
                                                                 platform::FileStep::Read}));
        EXPECT_EQ(slow.onWindowThread(), 0);
        EXPECT_EQ(slow.windowHeld(), 0);
    }
    EXPECT_EQ(RetryLimit, 5);
}

// A settings file that cannot be read changes nothing, is told with its reason in the user's
// words, and no save writes over it; once it can be read again, saves go on.
TEST_F(SettingsFile, AFileThatCannotBeReadIsToldAndNeverWrittenOver) {
    const QByteArray content = "Execute Count\t77\r\nAuto Load Mode\tTrue\tTrue\tFalse\r\n";
    write(content);
    ASSERT_TRUE(QFile::setPermissions(path(), QFile::WriteOwner));
    std::optional<SettingsDamage> damage;
    {
        const testsupport::FilePermissionsEnforced asAUser;
        damage = LoadSettings(path(), window);
    }
    ASSERT_TRUE(damage);
    EXPECT_TRUE(damage->unreadable);
    EXPECT_EQ(damage->reason, "this user may not read it");
    EXPECT_EQ(ExecuteCount, 0);
    EXPECT_FALSE(AutoLoadMode);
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
    EXPECT_TRUE(read().contains("\r\nExecute Count\t78\r\n"));
}

// A settings file whose folder is a file is not there: read as a missing one, it changes nothing
// and is no damage; should the system refuse its opening so, the cause is that it is not there.
TEST_F(SettingsFile, OneWhoseFolderIsAFileIsNotThere) {
    write("Execute Count\t77\r\n");
    EXPECT_FALSE(LoadSettings(path() + "/QM73.ini", window));
    EXPECT_EQ(ExecuteCount, 0);
    EXPECT_EQ(platform::CauseOfSystemError(ENOTDIR), platform::Cause::NotThere);
}
