#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <optional>
#include <vector>

#include "core/ModMain.h"
#include "core/SaveFolder.h"
#include "core/settings/PasswordScramble.h"
#include "core/settings/Settings.h"
#include "platform/FileSteps.h"
#include "platform/StringTable.h"
#include "runtime/Format.h"
#include "runtime/RuntimeError.h"
#include "tests/core/SettingsRig.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/Files.h"
#include "tests/support/KillPoints.h"
#include "tests/support/SlowSteps.h"

using namespace core;
using testsupport::FakeWindow;
using testsupport::resetSettings;
using testsupport::SettingsFile;

TEST_F(SettingsFile, SaveAfterADamagedLineKeepsTheOldFileOnce) {
    const QByteArray damaged = "Retry\t9\r\nIrCOMM Num\t40000\r\nTimeout\t8\r\n";
    write(damaged);
    ASSERT_TRUE(LoadSettings(path(), window));
    SaveSettings(path(), window);
    QFile backup(SettingsBackupPath(path()));
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), damaged);
    backup.close();
    EXPECT_TRUE(read().contains("\r\nRetry\t9\r\n"));

    // Later saves leave the backup alone, as does a save after a reading without damage.
    TimeoutSeconds = 7;
    SaveSettings(path(), window);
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
    EXPECT_EQ(backup.size(), SettingsBackupLimit);
    EXPECT_TRUE(backup.read(head.size()) == head);
    EXPECT_TRUE(read().contains("\r\nRetry\t9\r\n"));
}

// The backup is a copy of the damaged file as it was: a read of it the disk refuses, the first
// or one part-way, fails the save with its reason, keeps no backup and leaves the file as it
// was. The next save, the disk reading again, keeps it whole.
TEST_F(SettingsFile, ABackupWhoseReadTheDiskRefusesFailsTheSave) {
    const struct {
        const char* name;
        int nth;  // the read refused: the first, the second...
    } cases[] = {{"the first read", 1}, {"a read part-way", 2}};
    // Larger than one read takes, damaged at its second line.
    QByteArray damaged = "Retry\t9\r\nIrCOMM Num\t40000\r\n";
    while (damaged.size() < 100 * 1024)
        damaged += "; a comment of the settings file, as long as it goes on\r\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetSettings();
        QFile::remove(SettingsBackupPath(path()));
        write(damaged);
        ASSERT_TRUE(LoadSettings(path(), window));
        int reads = 0;
        platform::setFileStepWatcher([this, &c, &reads](platform::FileStep step,
                                                        const QString& at) {
            return step == platform::FileStep::Read && at == path() && ++reads == c.nth ? EIO : 0;
        });
        try {
            SaveSettings(path(), window);
            ADD_FAILURE() << "saved";
        } catch (const rt::RuntimeError& e) {
            // "The settings file ... could not be kept as ...: " and the cause.
            const QString notKept =
                platform::LoadResText(5955, {path(), SettingsBackupPath(path()), QString()});
            EXPECT_TRUE(e.description().startsWith(notKept.chopped(1))) << e.what();
        }
        platform::setFileStepWatcher({});
        EXPECT_EQ(read(), damaged);
        EXPECT_FALSE(QFile::exists(SettingsBackupPath(path())));

        SaveSettings(path(), window);
        EXPECT_EQ(testsupport::readFile(SettingsBackupPath(path())), damaged);
        EXPECT_TRUE(read().contains("\r\nRetry\t9\r\n"));
    }
}

TEST_F(SettingsFile, NoBackupWithoutDamage) {
    write("Retry\t9\r\n");
    EXPECT_FALSE(LoadSettings(path(), window));
    SaveSettings(path(), window);
    EXPECT_FALSE(QFile::exists(SettingsBackupPath(path())));
}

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
        EXPECT_EQ(ExecuteCount, c.read);
    }
}

TEST_F(SettingsFile, QuotedSuffixRoundTripsExactly) {
    write("Factory Record Suffix\t'A\tB'\r\n");
    LoadSettings(path(), window);
    EXPECT_EQ(FactoryRecordSuffix, "A\tB");

    const rt::OleDate now = *rt::OleDate::fromCivil(2026, 12, 10, 13, 51, 14);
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
    PrintLineWidths = {1, 2.5f, 0};
    SettingsPassword = "abc";
    LastSaveFolder = "/home/kim/Reports";
    const rt::OleDate now = *rt::OleDate::fromCivil(2026, 12, 10, 13, 51, 14);

    SaveSettings(path(), window, now);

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
        "\r\n;\r\n; Format = Folder the last report or export was saved into\r\n;\r\n"
        "Save Folder\t'/home/kim/Reports'\r\n"
        "\r\n;\r\n"
        "QM-73\tMJSJQJUJUJGK\r\n";
    EXPECT_EQ(QString::fromUtf8(read()), expected);
}

TEST_F(SettingsFile, SaveAndLoadRoundTrip) {
    SettingsFont.name = "Noto Sans CJK";
    SettingsPassword = QStringLiteral("\u79d8\u5bc6 pw");
    LimitDays = 30;
    window.checks[2] = 1;
    window.graph.setCursorColor(0x123456);
    SaveSettings(path(), window);
    const QByteArray saved = read();
    EXPECT_FALSE(saved.contains("LIMITDAYS"));

    resetSettings();
    FakeWindow other;
    LoadSettings(path(), other);
    EXPECT_EQ(SettingsFont.name, "Noto Sans CJK");
    EXPECT_EQ(SettingsPassword, QStringLiteral("\u79d8\u5bc6 pw"));
    EXPECT_EQ(other.checks[2], 1);
    EXPECT_EQ(other.checks[1], 0);
    EXPECT_EQ(other.graph.CursorColor(), 0x123456);
    EXPECT_EQ(TrendSearchBefore, -30);
}

TEST_F(SettingsFile, EmptyTextsAreWrittenAsKeyAndTabAndSkippedOnReading) {
    SettingsPassword.clear();
    FactoryRecordSuffix.clear();
    SaveSettings(path(), window);
    const QByteArray saved = read();
    EXPECT_TRUE(saved.endsWith("\r\nQM-73\t\r\n"));
    EXPECT_TRUE(saved.contains("\r\nFactory Record Suffix\t\r\n"));
    EXPECT_TRUE(saved.contains("\r\nSave Folder\t\r\n"));  // no file saved yet
    SettingsPassword = "kept";
    FactoryRecordSuffix = "kept";
    LoadSettings(path(), window);
    EXPECT_EQ(SettingsPassword, "kept");
    EXPECT_EQ(FactoryRecordSuffix, "kept");
}

// Any folder reads back as it was: a quote that would end the value, line ends that would end
// the line, and "%" are written as "%" and two hex digits; the rest as it is.
TEST_F(SettingsFile, TheSaveFolderReadsBackWhateverItsName) {
    const struct {
        QString folder;
        QByteArray written;
    } cases[] = {
        {"/home/kim/Reports", "/home/kim/Reports"},
        {"/home/kim/Bob's files", "/home/kim/Bob%27s files"},
        {"/home/kim/100% done", "/home/kim/100%25 done"},
        {"/home/kim/a\tb;c", "/home/kim/a\tb;c"},
        {"/home/kim/two\r\nlines", "/home/kim/two%0D%0Alines"},
        {QStringLiteral("/home/kim/\u5831\u544a %41"), "/home/kim/\xe5\xa0\xb1\xe5\x91\x8a %2541"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written.toStdString());
        resetSettings();
        LastSaveFolder = c.folder;
        SaveSettings(path(), window);
        EXPECT_TRUE(read().contains("\r\nSave Folder\t'" + c.written + "'\r\n"));
        resetSettings();
        EXPECT_FALSE(LoadSettings(path(), window));
        EXPECT_EQ(LastSaveFolder, c.folder);
    }
}

TEST_F(SettingsFile, FailedSaveLeavesTheOldFile) {
    write("Retry\t9\r\n");
    window.failReads = true;
    EXPECT_THROW(SaveSettings(path(), window), rt::RuntimeError);
    EXPECT_EQ(read(), "Retry\t9\r\n");

    window.failReads = false;
    const QString nowhere = folder.path() + "/missing/QM73.ini";
    try {
        SaveSettings(nowhere, window);
        FAIL();
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), rt::ErrPathAccess);
        EXPECT_TRUE(e.description().contains(nowhere));
    }
    EXPECT_EQ(read(), "Retry\t9\r\n");
}

TEST_F(SettingsFile, SaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    write("Retry\t9\r\n");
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
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"QM73.ini"});
    // The file keeps the access the user gave it.
    const QFile::Permissions everyone = {QFile::ReadOwner, QFile::WriteOwner, QFile::ExeOwner,
                                         QFile::ReadGroup, QFile::WriteGroup, QFile::ExeGroup,
                                         QFile::ReadOther, QFile::WriteOther, QFile::ExeOther};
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
    ASSERT_TRUE(QFile::link("kept/settings.ini", path()));
    LoadSettings(path(), window);
    EXPECT_EQ(RetryLimit, 9);
    TimeoutSeconds = 7;
    SaveSettings(path(), window);
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_EQ(QFileInfo(path()).symLinkTarget(), target);
    EXPECT_TRUE(read().contains("\r\nTimeout\t7\r\n"));
    EXPECT_EQ(QDir(folder.path() + "/kept").entryList(QDir::Files | QDir::Hidden),
              QStringList{"settings.ini"});

    QFile stale(SettingsTemporaryPath(target));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("Retry\t");
    stale.close();
    RemoveTemporarySettingsFiles(path());
    EXPECT_FALSE(QFileInfo::exists(SettingsTemporaryPath(target)));
    EXPECT_TRUE(QFileInfo(path()).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));
}

// Only the save's own temporary file goes: the user's copies of the settings file stay,
// whatever their names.
TEST_F(SettingsFile, OnlyTheSavesOwnTemporaryFileIsRemoved) {
    const QStringList kept = {"QM73.ini",        "QM73.ini.backup", "QM73.ini.before",
                              "QM73.ini.2024v1", "QM73.ini.a1B2c3", "QM73.ini.bak"};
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

// A save killed at any step, after a read that stopped at a damaged line: the next start finds
// the settings file old or new, whole, its backup absent or whole, and nothing else.
TEST_F(SettingsFile, ASaveKilledAnywhereLeavesTheOldFileOrTheNewOneWhole) {
    const QByteArray old = "Retry\t5\r\nIrCOMM Num\t40000\r\nRetry\t7\r\n";
    write(old);
    ASSERT_TRUE(LoadSettings(path(), window));
    testsupport::KillPoints kills(folder.path());
    SaveSettings(path(), window);
    kills.stop();
    const QByteArray saved = read();
    ASSERT_NE(saved, old);
    EXPECT_GE(kills.points().size(), 6u);
    for (const auto& point : kills.points()) {
        SCOPED_TRACE(point.path.toStdString());
        const QString copy = point.copy + "/QM73.ini";
        RemoveTemporarySettingsFiles(copy);
        QFile ini(copy), backup(SettingsBackupPath(copy));
        ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
        const QByteArray now = ini.readAll();
        EXPECT_TRUE(now == old || now == saved);
        if (backup.open(QIODevice::ReadOnly)) {
            EXPECT_EQ(backup.readAll(), old);
        }
        QStringList files = QDir(point.copy).entryList(QDir::Files | QDir::Hidden);
        files.removeAll("QM73.ini.bak");
        EXPECT_EQ(files, QStringList{"QM73.ini"});
    }
}

// Every step of a save on the disk is taken off the window thread that asked for it, whose events
// go on meanwhile: the temporary file's removal and making, its writes, sync and rename; before
// them, those of the backup of a damaged file (its read too); and the removal of what a save cut
// short left. On a disk where each of those steps lasts until the window's event loop has gone
// round, none is taken on the window thread and none holds its events; the file is then whole.
TEST_F(SettingsFile, EveryStepOfASaveIsTakenOffTheWindowThreadWhoseEventsGoOn) {
    using S = platform::FileStep;
    // A file made where none was; one replaced, which keeps its permissions.
    const std::vector<S> made = {S::Remove, S::Create, S::Write, S::SyncFile, S::Rename};
    const std::vector<S> replaced = {S::Remove, S::Create,   S::SetMode,
                                     S::Write,  S::SyncFile, S::Rename};
    // The damaged file is read (its bytes, then its end), then kept as the backup.
    std::vector<S> backupThenReplaced = {S::OpenRead, S::Read, S::Read};
    backupThenReplaced.insert(backupThenReplaced.end(), made.begin(), made.end());
    backupThenReplaced.insert(backupThenReplaced.end(), replaced.begin(), replaced.end());
    const QByteArray damaged = "Retry\t5\r\nIrCOMM Num\t40000\r\nTimeout\t8\r\n";
    const struct {
        const char* name;
        QByteArray before;  // the settings file, none when empty
        bool cutShort;      // a save cut short left its temporary file: it is removed
        std::vector<S> steps;
    } cases[] = {
        {"a first save", {}, false, made},
        {"a file replaced", "Retry\t5\r\n", false, replaced},
        {"a damaged file kept first", damaged, false, backupThenReplaced},
        {"what a save cut short left", {}, true, {S::Remove}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& file : {path(), SettingsBackupPath(path())})
            QFile::remove(file);
        resetSettings();
        if (!c.before.isEmpty()) {
            write(c.before);
            LoadSettings(path(), window);
        }
        if (c.cutShort) testsupport::writeFile(SettingsTemporaryPath(path()), "Retry\t");
        {
            testsupport::SlowSteps slow(
                [this](platform::FileStep, const QString& at) { return at.startsWith(path()); },
                400);
            if (c.cutShort)
                RemoveTemporarySettingsFiles(path());
            else
                SaveSettings(path(), window);
            EXPECT_EQ(slow.kinds(), c.steps);
            EXPECT_EQ(slow.onWindowThread(), 0);
            EXPECT_EQ(slow.windowHeld(), 0);
        }
        EXPECT_FALSE(QFile::exists(SettingsTemporaryPath(path())));
        if (c.cutShort) continue;
        EXPECT_TRUE(
            read().contains("\r\nRetry\t" + QByteArray(c.before.isEmpty() ? "3" : "5") + "\r\n"));
        EXPECT_EQ(testsupport::readFile(SettingsBackupPath(path())),
                  c.before == damaged ? damaged : QByteArray());
    }
}
