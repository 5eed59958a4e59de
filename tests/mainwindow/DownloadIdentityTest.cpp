#include <gtest/gtest.h>

#include <QMessageBox>
#include <QScopeGuard>
#include <algorithm>

#include "core/ModMain.h"
#include "tests/mainwindow/ReadWindow.h"
#include "tests/support/Pictures.h"

// A download belongs to one instrument: after each part is read, the instrument in the cradle is
// asked for its serial number before the part is stored. A part read while another instrument
// took the place of the one downloaded (the cradle's lines on) is not stored, the run ends with
// a reason that says so, and what was stored before stays under the right serial number. An
// instrument that refuses its latest calibration keeps the information read and its logs.

using namespace downloadtest;

namespace {

const QString SerialA = "SN000001";
const QString SerialB = "QM73-000456";

QString changedReason() {
    return "Reason: asked for its serial number after this part was read, the instrument in the "
           "cradle gave " +
           SerialB + ", not the serial number of the instrument being downloaded (" + SerialA +
           "): the instrument was changed. The part is not stored; what was stored before stays "
           "stored under serial number " +
           SerialA + ". Put the instrument to be downloaded in the cradle, then download again.";
}

// Rows kept under a serial number: the downloads' heads, the calibration history and the latest
// calibration.
struct Kept {
    int heads = 0, history = 0, latest = 0;
    bool operator==(const Kept&) const = default;
};

void PrintTo(const Kept& k, std::ostream* os) {
    *os << "heads " << k.heads << ", history " << k.history << ", latest " << k.latest;
}

Kept keptUnder(InstrumentWindow& w, const QString& serial) {
    const auto count = [&](const char* table) {
        return w.db()
            .query(QStringLiteral("Select * From %1 Where SerialNo=?").arg(table), {serial})
            .rowCount();
    };
    return {count("Log_Head"), count("cHistory"), count("cLatestHist")};
}

// A window connected to the typical instrument, which another takes the place of, its lines on,
// as the request `at` reaches the cradle (the new one answers it).
struct ChangingWindow : InstrumentWindow {
    bool changed = false;
    explicit ChangingWindow(const QString& at) {
        EXPECT_TRUE(connect());
        onRequest = [this, at](const QString& body) {
            if (changed || body != at) return;
            changed = true;
            FakeQM73 next = FakeQM73::Another();
            next.clock = fake.clock;
            fake = next;
        };
    }
};

}  // namespace

TEST(DownloadIdentity, APartReadWhileTheInstrumentChangedIsNotStored) {
    struct Case {
        const char* name;
        QString at;  // the request the other instrument answers first
        Kept kept;   // what stays under the first instrument's serial number
        int stored, failed;
        QString failedLine;
    };
    // The history's head, its three calibrations and the latest.
    const Kept information{1, 3, 1};
    const std::vector<Case> cases = {
        {"right after the settings' serial number", "HN,R,", {0, 0, 0}, 0, 1, InstrumentFailed},
        {"before the calibration history", "IH,R,4,", {0, 0, 1}, 0, 1, InstrumentFailed},
        {"before the interval trend", "DR,R,", information, 1, 1,
         "QM-73 Interval Trend Download Failed."},
        {"before the trouble events",
         "TV,R,",
         {information.heads + 5, 3, 1},
         4,
         1,
         "QM-73 Trouble Events Download Failed."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChangingWindow w(c.at);
        const size_t from = w.statusLines().size();
        w.click(0);
        w.settle();
        ASSERT_TRUE(w.changed);
        EXPECT_EQ(keptUnder(w, SerialA), c.kept);
        EXPECT_EQ(keptUnder(w, SerialB), Kept{});
        const Lines lines = ownLines(w.statusLines(from));
        const auto failed =
            std::find(lines.begin(), lines.end(), std::make_pair(c.failedLine, Red));
        ASSERT_NE(failed, lines.end());
        ASSERT_NE(failed + 1, lines.end());
        EXPECT_EQ(failed[1], std::make_pair(changedReason(), Red));
        const int parts = 5, notDownloaded = parts - c.stored - c.failed;
        const QString end =
            notDownloaded > 0
                ? QStringLiteral(
                      "\"Complete Download\" stopped at a failed part: of its 5 parts, "
                      "%1 stored, %2 failed, %3 not downloaded.")
                      .arg(c.stored)
                      .arg(c.failed)
                      .arg(notDownloaded)
                : QStringLiteral(
                      "\"Complete Download\" finished: of its 5 parts, %1 stored, %2 "
                      "failed.")
                      .arg(c.stored)
                      .arg(c.failed);
        EXPECT_EQ(lines.back(), std::make_pair(end, Red));
        // Nothing was asked of the instrument after the part that told the change, and the one in
        // the cradle connects as a new instrument.
        EXPECT_TRUE(w.connect());
        EXPECT_EQ(w.window->uclVY5103.Identity().serialNo, SerialB);
        EXPECT_EQ(w.statusTexts().count("QM-73...Connection Successful."), 2);
    }
}

// The settings read while the instrument changed are no instrument's: the Set page writes them
// nowhere, whatever it shows.
TEST(DownloadIdentity, SettingsReadWhileTheInstrumentChangedAreNoInstruments) {
    ChangingWindow w("HN,R,");
    w.click(1);
    w.settle();
    ASSERT_TRUE(w.changed);
    EXPECT_TRUE(w.statusTexts().contains(changedReason()));
    EXPECT_EQ(keptUnder(w, SerialA), Kept{});
    EXPECT_FALSE(w.window->logs.shown.identity().connected());
    // Nor shown as the first instrument's: its serial number and user ID are not beside what the
    // other one gave.
    EXPECT_EQ(w.window->downloadPage->lblStatus[5]->text(), "");
    EXPECT_EQ(w.window->downloadPage->lblStatus[7]->text(), "");
    EXPECT_EQ(w.window->instrument().SerialNo(), "*");
    ASSERT_TRUE(w.connect());
    const qsizetype from = w.rig.serial.engine.requests.size();
    w.rig.dialogs.answers = {MsgAnswer::Yes};
    w.window->settingsCommands->cmdOption_Click(1);
    EXPECT_EQ(w.rig.serial.engine.requests.mid(from), QStringList());
    ASSERT_FALSE(w.rig.dialogs.messages.empty());
    EXPECT_TRUE(
        w.rig.dialogs.messages.back().text.contains("this page shows no settings read whole"))
        << w.rig.dialogs.messages.back().text.toStdString();
}

// An instrument that answers the request for its latest calibration with a refusal keeps what
// was read of it: its information shows, the last line of its information says that its
// calibrations were not read and why, and a Complete Download goes on with its logs, counting
// that part as not stored. A line lost at that request still fails the download.
TEST(DownloadIdentity, ARefusedLatestCalibrationEndsOnlyThatPart) {
    const QString without =
        "QM-73 Instrument Information Download Complete, without the calibration history: the "
        "instrument refused to give its latest calibration, so the calibration history was not "
        "read.";
    for (const bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "complete download" : "instrument information");
        InstrumentWindow w;
        ASSERT_TRUE(w.connect());
        w.fake.refusedReads << "SO,R,";
        const size_t from = w.statusLines().size();
        w.click(complete ? 0 : 1);
        w.settle();
        const Lines lines = ownLines(w.statusLines(from));
        const QStringList texts = w.statusTexts(from);
        EXPECT_NE(std::find(lines.begin(), lines.end(), std::make_pair(without, Red)), lines.end())
            << texts.join('\n').toStdString();
        EXPECT_FALSE(texts.contains(InstrumentFailed));
        EXPECT_FALSE(texts.contains(Unreadable));
        EXPECT_FALSE(w.rig.serial.engine.requests.contains("IH,R,4,"));
        EXPECT_EQ(w.rows("cHistory"), 0);
        EXPECT_EQ(w.rows("cLatestHist"), 0);
        // The information was read whole: shown, and the Set page's commands meant for it.
        EXPECT_EQ(w.window->instrument().SerialNo(), SerialA);
        EXPECT_TRUE(w.window->logs.shown.identity().connected());
        if (!complete) continue;
        EXPECT_EQ(keptUnder(w, SerialA).heads, 6);
        EXPECT_EQ(w.statusLines().back(),
                  std::make_pair(QString("\"Complete Download\" finished: of its 5 parts, 4 "
                                         "stored, 1 failed."),
                                 Red));
    }
    // The line lost at the request: the download fails, and the run with it.
    InstrumentWindow w;
    ASSERT_TRUE(w.connect());
    w.onRequest = [&w](const QString& body) {
        if (body == "SO,R,") w.rig.serial.engine.faults.assign(1, Fault{Fault::DropLines, 0});
    };
    w.click(0);
    w.settle();
    const Lines lines = ownLines(w.statusLines());
    EXPECT_NE(std::find(lines.begin(), lines.end(), std::make_pair(InstrumentFailed, Red)),
              lines.end());
    EXPECT_FALSE(w.statusTexts().contains(without));
    EXPECT_FALSE(w.rig.serial.engine.requests.contains("DR,R,"));
}

// An automatic run whose part was read while another instrument took the place of the run's
// stores nothing of that part, erases nothing and switches nothing off, and says why. (The one in
// the cradle would get a run of its own in automatic mode; here the run is started alone.)
TEST(DownloadIdentity, AnAutomaticRunThatReadAPartOfAnotherInstrumentErasesNothing) {
    ChangingWindow w("DJ,R,");
    core::AutoRemoveData = true;
    const auto restore = qScopeGuard([] { core::AutoRemoveData = false; });
    const size_t from = w.statusLines().size();
    w.window->downloadCommands->RunAutomaticDownload();
    w.settle();
    ASSERT_TRUE(w.changed);
    const QStringList texts = w.statusTexts(from);
    const qsizetype failed = texts.indexOf("QM-73 Automatic Download Failed.");
    ASSERT_GE(failed, 0) << texts.join('\n').toStdString();
    EXPECT_TRUE(texts.mid(0, failed).contains(changedReason()));
    EXPECT_TRUE(texts.value(failed + 1)
                    .startsWith("Reason: asked for its serial number during the run, the "
                                "instrument in the cradle gave " +
                                SerialB + ", not"))
        << texts.value(failed + 1).toStdString();
    EXPECT_FALSE(w.rig.serial.engine.requests.contains("XC,W,"));
    EXPECT_FALSE(w.rig.serial.engine.requests.contains("RO,W,"));
    EXPECT_FALSE(w.fake.poweredOff);
    EXPECT_EQ(w.fake.intervals.size(), 1u);
    EXPECT_EQ(keptUnder(w, SerialB), Kept{});
}

// The Download page after a Complete Download that found another instrument in the cradle, and
// the Set page's box for an instrument that does not identify itself, in both languages.
TEST(DownloadIdentity, PicturesOfAnInstrumentChangedOrUnidentified) {
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        {
            ChangingWindow w("DR,R,");
            w.window->resize(1024, 720);
            w.click(0);
            w.settle();
            testsupport::savePicture(*w.window,
                                     QStringLiteral("frmMain-download-part-of-another-") + suffix);
        }
        ReadWindow w;
        w.rig.dialogs.messages.clear();
        w.onRequest = [&w](const QString& body) {
            if (body == "IN,R,") w.fake.serial.clear();
        };
        w.rig.dialogs.answers = {MsgAnswer::Yes};
        w.window->settingsCommands->cmdOption_Click(1);
        ASSERT_FALSE(w.rig.dialogs.messages.empty());
        const auto& box = w.rig.dialogs.messages.back();
        EXPECT_EQ(box.icon, platform::MsgIcon::Exclamation);
        testsupport::saveBoxPicture(box.text, box.title, QMessageBox::Warning,
                                    QStringLiteral("box-set-page-unidentified-") + suffix);
    }
}
