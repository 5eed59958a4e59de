#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include "core/ModMain.h"
#include "link/InstrumentTarget.h"
#include "mainwindow/settings/SettingsRecord.h"
#include "tests/mainwindow/AutomaticWindow.h"
#include "tests/mainwindow/ReadWindow.h"
#include "tests/support/EndToEndHost.h"
#include "tests/support/GlobalsSnapshot.h"

// What a download tells, wherever it tells it: the end of a Complete Download alike in the
// buttons, the serial log and the library; settings read whole only ever those of one download;
// the commands after an instrument that keeps its calibrations to itself, and after a download
// that reads no settings following it; a request without its answer named as such; an erase
// that was accepted but never confirmed.

using namespace downloadtest;

namespace {

const QString SerialA = "SN000001";
const QString RefusedCalibrations =
    "QM-73 Instrument Information Download Complete, without the calibration history: the "
    "instrument refused to give its latest calibration, so the calibration history was not "
    "read.";

// An instrument that answers the request for its latest calibration with a refusal.
FakeQM73 refusingItsCalibrations() {
    FakeQM73 fake = FakeQM73::Typical();
    fake.refusedReads << "SO,R,";
    return fake;
}

}  // namespace

// A Complete Download ends the same way in every place that tells it. A run that stored every
// log under settings read whole leaves the commands as reading those settings leaves them,
// closes its sequence in the serial log as the status log closes it, and has the library built
// again with every log it stored, whether or not the instrument gave its calibrations: the run
// that kept the settings of an instrument refusing its calibrations is a run that went through,
// not one stopped at a failed part.
TEST(DownloadPromises, ACompleteDownloadEndsAlikeInTheButtonsTheSerialLogAndTheLibrary) {
    const struct {
        const char* name;
        bool switchR;
        bool refused;  // the instrument refuses its latest calibration
        std::pair<QString, int32_t> end;
        int history;  // calibrations stored
    } cases[] = {
        {"every part stored", false, false, allStoredEnd(5), 3},
        {"the latest calibration refused",
         false,
         true,
         {"\"Complete Download\" finished: of its 5 parts, 4 stored, 1 failed.", Red},
         0},
        {"the latest calibration refused, with the power events",
         true,
         true,
         {"\"Complete Download\" finished: of its 6 parts, 5 stored, 1 failed.", Red},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentWindow w(c.refused ? refusingItsCalibrations() : FakeQM73::Typical(),
                           [&c](testsupport::WindowRig&) { core::SwitchR = c.switchR; });
        ASSERT_TRUE(w.connect());
        ASSERT_EQ(w.enabledDownloadButtons(), connectedButtons(c.switchR));
        const qsizetype serialFrom = serialLines(w.serialLog()).size();
        w.window->fields.LogTreeDirty = false;
        w.click(0);
        w.settle();

        EXPECT_EQ(w.statusTexts().contains(RefusedCalibrations), c.refused);
        EXPECT_EQ(w.statusLines().back(), c.end);
        // The settings were read whole in either case.
        EXPECT_EQ(w.window->logs.shown.identity().serialNo, SerialA);
        EXPECT_EQ(w.enabledDownloadButtons(), allButtons(true));
        EXPECT_TRUE(w.window->cmdInst[4]->isEnabled());

        const size_t logs = c.switchR ? 5 : 4;
        const QStringList log = serialLines(w.serialLog()).mid(serialFrom);
        EXPECT_TRUE(inOrder(log, {AllStart, kinds()[logs - 1].serialFinished, AllFinished}));
        EXPECT_EQ(log.count(AllFinished), 1);

        EXPECT_TRUE(w.window->fields.LogTreeDirty);
        for (size_t k = 0; k < kinds().size(); ++k) {
            const Kind& kind = kinds()[k];
            SCOPED_TRACE(kind.name);
            EXPECT_EQ(logHeads(w, kind.types) > 0, k < logs);
            if (kind.table) {
                EXPECT_EQ(w.rows(kind.table), k < logs ? kind.rows : 0);
            }
        }
        EXPECT_EQ(w.rows("cHistory"), c.history);
    }
}

// The settings read whole on one connection are never taken for those of a later read: a read
// cut short part-way (an answer refused or never given), on the same connection or on another
// instrument's, leaves the window holding no instrument's settings, and the Set page sends
// nothing from what it shows.
TEST(DownloadPromises, SettingsReadWholeAreNeverCarriedIntoTheNextDownload) {
    const struct {
        const char* name;
        bool anotherConnection;
        void (*cut)(FakeQM73&);  // spoils the second read, of the instrument then in the cradle
    } cases[] = {
        {"refused part-way", false, [](FakeQM73& f) { f.refusedReads << "XA,R,"; }},
        {"unanswered part-way", false, [](FakeQM73& f) { f.unanswered << "XA,R,"; }},
        {"another instrument's, refused part-way", true,
         [](FakeQM73& f) { f.refusedReads << "XA,R,"; }},
        {"another instrument's, unanswered part-way", true,
         [](FakeQM73& f) { f.unanswered << "XA,R,"; }},
    };
    const QString noneShown =
        "\"Update\" was not carried out: this page shows no settings read whole from an "
        "instrument (none were read, or their reading was cut short). Nothing was sent. Read the "
        "settings of the instrument connected with \"Instrument Information\" on the Download "
        "page, then ask again.";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentWindow w;
        ASSERT_TRUE(w.connect());
        w.click(1);
        w.settle();
        ASSERT_EQ(w.window->logs.shown.identity().connection, 1);
        if (c.anotherConnection) {
            ASSERT_TRUE(w.takeOut());
            ASSERT_TRUE(w.putIn(FakeQM73::Another()));
        }
        const FakeQM73 before = w.fake;
        c.cut(w.fake);
        w.click(1);
        w.settle();
        ASSERT_TRUE(w.statusTexts().contains(InstrumentFailed));
        EXPECT_EQ(w.window->logs.shown.identity().connection, 0);
        EXPECT_TRUE(w.window->logs.shown.identity().serialNo.isEmpty());

        ASSERT_TRUE(w.connect());
        const qsizetype from = w.rig.serial.engine.requests.size();
        w.rig.dialogs.messages.clear();
        w.rig.dialogs.answers = {MsgAnswer::Yes};
        w.window->instrument().setUserID("EDITED");
        w.window->settingsCommands->cmdOption_Click(0);
        w.settle();
        EXPECT_EQ(w.rig.serial.engine.requests.mid(from), QStringList());
        EXPECT_EQ(w.fake.user, before.user);
        ASSERT_EQ(w.rig.dialogs.messages.size(), 1u);
        EXPECT_EQ(w.rig.dialogs.messages[0].text, noneShown);
    }
}

// An instrument that refuses its latest calibration still had its settings read whole: the
// information download enables every command, as a whole one does, and "Get and Save" records
// those settings.
TEST(DownloadPromises, AnInformationDownloadWithoutTheCalibrationsEnablesTheCommands) {
    const struct {
        const char* name;
        int button;
        bool switchR;  // "Get and Save" is a button of the "-R" switch
        bool recorded;
    } cases[] = {
        {"Instrument Information", 1, false, false},
        {"Get and Save", 10, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentWindow w(refusingItsCalibrations(),
                           [&c](testsupport::WindowRig&) { core::SwitchR = c.switchR; });
        ASSERT_TRUE(w.connect());
        ASSERT_EQ(w.enabledDownloadButtons(), connectedButtons(c.switchR));
        const size_t from = w.statusLines().size();
        w.click(c.button);
        w.settle();
        EXPECT_TRUE(w.statusTexts(from).contains(RefusedCalibrations))
            << w.statusTexts(from).join('\n').toStdString();
        EXPECT_EQ(w.rows("cLatestHist"), 0);
        EXPECT_EQ(w.enabledDownloadButtons(), allButtons(true));
        EXPECT_TRUE(w.window->cmdInst[4]->isEnabled());

        const QString path =
            settings::SettingsRecordPath(w.rig.folder.path(), core::FactoryRecordSuffix);
        ASSERT_EQ(QFileInfo::exists(path), c.recorded);
        if (!c.recorded) continue;
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // The header, then the instrument's line, whole.
        const QString header = settings::CsvLine(settings::SettingsRecordCaptions());
        ASSERT_TRUE(text.startsWith(header)) << text.toStdString();
        const QString line = text.mid(header.size());
        EXPECT_EQ(line.count("\r\n"), 1) << text.toStdString();
        ASSERT_TRUE(line.endsWith("\r\n"));
        const QStringList fields = line.chopped(2).split(',');
        EXPECT_EQ(fields.value(2), SerialA);
        EXPECT_EQ(fields.value(3), w.fake.user);
    }
}

// A download that reads no settings of the instrument keeps nothing of the one before it, which
// read them whole and was refused only the calibrations: whether it found no instrument (taken
// out as the user clicked) or one that refused its settings, no command that stores or erases
// under the settings is usable after it, "Get and Save" records nothing, and a Complete Download
// asks for no log.
TEST(DownloadPromises, ADownloadThatReadsNoSettingsKeepsNothingOfTheOneBefore) {
    enum class Finds { NoInstrument, SettingsRefused };
    const struct {
        const char* name;
        int button;
        Finds finds;
        QString told;  // the status line of the download that reads no settings
    } cases[] = {
        {"Get and Save, no instrument", 10, Finds::NoInstrument, NoResponse},
        {"Get and Save, its settings refused", 10, Finds::SettingsRefused, InstrumentFailed},
        {"Instrument Information, its settings refused", 1, Finds::SettingsRefused,
         InstrumentFailed},
        {"Complete Download, no instrument", 0, Finds::NoInstrument, NoResponse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InstrumentWindow w(refusingItsCalibrations(),
                           [](testsupport::WindowRig&) { core::SwitchR = true; });
        ASSERT_TRUE(w.connect());
        w.click(1);
        w.settle();
        ASSERT_TRUE(w.statusTexts().contains(RefusedCalibrations));
        ASSERT_EQ(w.enabledDownloadButtons(), allButtons(true));

        const size_t from = w.statusLines().size();
        if (c.finds == Finds::SettingsRefused) {
            w.fake.refusedReads << "XA,R,";
            w.click(c.button);
        } else {
            // Taken out as the user clicks: the link has seen its lines drop, the window hears of
            // it only after the click.
            w.rig.serial.plugged = false;
            w.tickOnce();
            bool clickedUnconnected = false;
            QMetaObject::invokeMethod(
                w.window.get(),
                [&] {
                    clickedUnconnected = !w.window->uclVY5103.Connected() &&
                                         w.window->downloadPage->cmdDown[c.button]->isEnabled();
                    w.click(c.button);
                },
                Qt::QueuedConnection);
            w.settle();
            ASSERT_TRUE(clickedUnconnected);
        }
        w.settle();
        const QStringList told = w.statusTexts(from);
        ASSERT_TRUE(told.contains(c.told)) << told.join('\n').toStdString();
        // Not one log asked for, nor told missing.
        EXPECT_EQ(told.count(NoResponse), c.told == NoResponse ? 1 : 0)
            << told.join('\n').toStdString();
        for (const Kind& kind : kinds())
            EXPECT_FALSE(told.contains(kind.start)) << kind.name;
        EXPECT_FALSE(QFileInfo::exists(
            settings::SettingsRecordPath(w.rig.folder.path(), core::FactoryRecordSuffix)));
        const auto noStoreOrErase = [&w] {
            for (int i = 2; i <= 7; ++i)
                EXPECT_FALSE(w.window->downloadPage->cmdDown[i]->isEnabled()) << "button " << i;
        };
        noStoreOrErase();
        if (c.finds == Finds::NoInstrument) {
            // Back in its cradle, it is a new connection: its settings are to be read anew.
            FakeQM73 back = refusingItsCalibrations();
            ASSERT_TRUE(w.putIn(back));
            EXPECT_EQ(w.enabledDownloadButtons(), connectedButtons(true));
            noStoreOrErase();
        }
    }
}

// A command cut short names the request that went out after its instrument last answered as one
// that may have reached either instrument; when no answer to it came, it says so too. Here the
// power off, after which another instrument answers the question for the serial number.
TEST(DownloadPromises, ARequestWhoseAnswerNeverCameIsNamedSo) {
    const struct {
        const char* name;
        bool answered;
        QString named;
    } cases[] = {
        {"left unanswered", false, "the power off (sent; whether it arrived is not known)"},
        {"acknowledged", true, "the power off"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::GlobalsSnapshot globals;
        testsupport::EndToEndHost host;
        ASSERT_TRUE(host.connect());
        ASSERT_TRUE(host.link.GetInstrument(host.instrument));
        if (!c.answered) host.fake.unanswered << "RO,W,";
        // The cradle keeps its lines on after the power off; the question after it finds the
        // other instrument there.
        host.linesStayOn = true;
        bool poweredOff = false;
        host.port.engine.responder = [&host, &poweredOff](const QString& body) {
            if (body == "RO,W,") poweredOff = true;
            if (poweredOff && body == "IN,R,") host.fake = FakeQM73::Another();
            return host.fake.answer(body);
        };
        comm::InstrumentTarget target(host.link, host.link.Identity());
        EXPECT_FALSE(host.link.BodyPowerOff());
        ASSERT_TRUE(poweredOff);
        EXPECT_TRUE(target.cutShort());
        EXPECT_TRUE(target.unconfirmed(QStringLiteral("RO,W")));
        EXPECT_FALSE(target.received(QStringLiteral("RO,W")));
        EXPECT_FALSE(host.fake.poweredOff);

        const QString told = target.refusal("Power Off", 1);
        EXPECT_TRUE(told.startsWith("\"Power Off\" was cut short: ")) << told.toStdString();
        EXPECT_TRUE(told.contains("Sent after that instrument last answered, " + c.named +
                                  " may have reached it or the instrument now in the cradle."))
            << told.toStdString();
        EXPECT_EQ(told.contains("whether it arrived is not known"), !c.answered)
            << told.toStdString();
    }
}

// The automatic run's erase, accepted by the instrument still in the cradle but never confirmed
// done, is told as such: its data may be gone in part or whole, so it is not told failed. The
// run still switches the instrument off, and fails.
TEST(DownloadPromises, AnAutomaticRunsEraseAcceptedButNotConfirmedIsNotToldFailed) {
    FakeQM73 fake = FakeQM73::Typical();
    fake.clearPolls = 1 << 20;
    automatictest::AutomaticWindow w(true, fake);
    ASSERT_TRUE(w.runOnce());
    const Lines lines = ownLines(w.statusLines());
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(Lines(lines.end() - 3, lines.end()),
              (Lines{{"QM-73 accepted the data removal, but did not confirm that it was done: its "
                      "data may be erased in part or whole. Download it again to see what it "
                      "still holds.",
                      Red},
                     {automatictest::PowerOffComplete, Green},
                     {automatictest::AutoFailed, Red}}));
    EXPECT_FALSE(w.statusTexts().contains("QM-73 Data Removal Failed."));
    EXPECT_FALSE(w.statusTexts().contains(automatictest::RemovalComplete));
    EXPECT_EQ(w.rig.serial.engine.requests.count("XC,W,"), 1);
    EXPECT_TRUE(w.fake.poweredOff);
    // Everything was stored before the erase was asked for.
    EXPECT_EQ(w.rows("Trouble_Event"), 1);
}
