#include <gtest/gtest.h>

#include <QDateTime>
#include <QTextDocument>
#include <algorithm>
#include <functional>
#include <optional>

#include "core/ModMain.h"
#include "mainwindow/download/RunReason.h"
#include "tests/mainwindow/AutomaticWindow.h"
#include "tests/support/InstrumentWindow.h"
#include "tests/support/Pictures.h"

// The run's instrument: an automatic run erases and switches off only the instrument it began
// with; one that is lost or replaced during the run ends it "Failed", with a reason that says
// what became of the lost instrument's data.

using namespace automatictest;

namespace {

const QString SerialA = "SN000001";
const QString SerialB = "QM73-000456";
const QString RemovalFailed = "QM-73 Data Removal Failed.";

QString LostNotErased(const QString& serial) {
    return "Reason: the connection to the instrument (serial number " + serial +
           ") was lost during the run. Its data were not erased and it was not switched off; what "
           "was stored stays stored.";
}

QString LostErased(const QString& serial) {
    return "Reason: the connection to the instrument (serial number " + serial +
           ") was lost during the run. Its data were erased, after all of them had been stored, "
           "but it was not switched off.";
}

// Asked for its serial number, another instrument in the cradle ended the run: never told as a
// lost line.
QString InCradleNotErased(const QString& serial, const QString& other) {
    return "Reason: asked for its serial number during the run, the instrument in the cradle "
           "gave " +
           other + ", not the serial number of the run's instrument (" + serial +
           "). The data of the run's instrument were not erased and it was not switched off; "
           "what was stored stays stored. The instrument in the cradle gets a run of its own once "
           "it has connected.";
}

// When during a run the instrument in the cradle changes: looked at before every tick and
// after every status line.
struct SwapMoment {
    const char* name;
    std::function<bool(AutomaticWindow&)> due;
};

// In a pause of the run, some ticks after its start: the pause has begun once the window's clock
// was set back to count its two seconds, after `before` held.
SwapMoment inPause(const char* name, std::function<bool(AutomaticWindow&)> before) {
    return {name, [before = std::move(before), began = false,
                   lastTicks = int64_t(0)](AutomaticWindow& w) mutable {
                const int64_t ticks = w.window->fields.TimerTicks;
                if (before(w) && ticks < lastTicks) began = true;
                lastTicks = ticks;
                return began && ticks >= 5;
            }};
}

// After its last log: told apart from the texts of either language by its request.
bool lastLogAsked(AutomaticWindow& w) {
    return w.rig.serial.engine.requests.contains("TV,R,");
}

// After the erase confirmed: the instrument's logs are empty.
bool eraseConfirmed(AutomaticWindow& w) {
    return w.fake.intervals.empty();
}

std::vector<SwapMoment> swapMoments() {
    return {
        {"as the last log is stored",
         [](AutomaticWindow& w) {
             return w.statusTexts(w.from_).contains("Trouble Events Update Database.");
         }},
        inPause("in the pause before the removal", lastLogAsked),
    };
}

// Takes the instrument out at the moment `moment` says, and puts `next` (if any) in once the
// link has seen it go; requests from then on are kept.
struct Swapper {
    AutomaticWindow& w;
    SwapMoment moment;
    std::optional<FakeQM73> next;
    // Where the cradle keeps its lines on, `next` takes the place of the run's instrument between
    // two requests, with no line drop.
    bool linesOn = false;
    bool out = false, in = false, ended = false;
    // What was sent after the instrument was taken out, until the run ended.
    QStringList sentAfter{};
    // Called once the run has told its end.
    std::function<void()> onEnded{};

    void look() {
        // The run's last line is its reason, after "failed" in the language in force.
        const Lines lines = w.statusLines();
        if (out && !ended && lines.size() >= 2 &&
            lines[lines.size() - 2].first == platform::LoadResText(5411).trimmed() &&
            lines.back().second == Red) {
            ended = true;
            w.onRequest = nullptr;
            if (onEnded) onEnded();
        }
        if (!out && w.window->frmUpload->isVisible() && moment.due(w)) {
            out = true;
            w.onRequest = [this](const QString& body) { sentAfter << body; };
            if (!linesOn) {
                w.rig.serial.plugged = false;
                return;
            }
            in = true;
            next->clock = w.fake.clock;
            w.fake = *next;
        } else if (out && !in && next && !w.window->uclVY5103.Connected()) {
            in = true;
            next->clock = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss"));
            w.fake = *next;
            w.rig.serial.plugged = true;
        }
    }
    void arm() {
        QObject::connect(w.window->downloadPage->rtbLog->document(),
                         &QTextDocument::contentsChanged, [this] { look(); });
        const auto tick = w.rig.pump.tick;
        w.rig.pump.tick = [this, tick] {
            look();
            tick();
        };
    }
};

// The instrument's lines drop as it is sent `body`, before it answers.
std::function<void(AutomaticWindow&)> linesDropAt(const char* body) {
    return [body](AutomaticWindow& w) {
        w.onRequest = [&w, body](const QString& sent) {
            if (sent == QLatin1String(body))
                w.rig.serial.engine.faults.assign(1, Fault{Fault::DropLines, 0});
        };
    };
}

// The lines from the run's "Failed" line on, the empty ones included.
Lines fromFailed(AutomaticWindow& w) {
    const Lines all = w.window->downloadPage->statusLog().lines();
    const auto at = std::find(all.begin(), all.end(), std::make_pair(AutoFailed, Red));
    return Lines(at, all.end());
}

}  // namespace

// The erase and the power off follow only a whole run of one instrument: taken out as its last
// log is stored or in the pause after, and replaced by another (or put back, a new connection),
// nothing is erased or switched off, the run fails with the reason (which names only the lost
// instrument), what was stored stays, and the instrument now in the cradle gets a run of its
// own.
TEST(AutomaticRun, AnInstrumentThatTookTheRunsPlaceIsNeitherErasedNorSwitchedOff) {
    const struct {
        const char* name;
        bool another, linesOn;
    } swaps[] = {{", another", true, false},
                 {", the same again", false, false},
                 {", another, the cradle's lines kept on", true, true}};
    for (const SwapMoment& moment : swapMoments()) {
        for (const auto& swap : swaps) {
            const bool another = swap.another;
            SCOPED_TRACE(std::string(moment.name) + swap.name);
            AutomaticWindow w(true);
            Swapper swapper{w, moment, another ? FakeQM73::Another() : FakeQM73::Typical(),
                            swap.linesOn};
            swapper.arm();
            ASSERT_TRUE(w.runOnce());
            ASSERT_TRUE(swapper.in);
            // A lost instrument's reason does not name the one in the cradle: its connection is
            // told after the run. The one found in its place, asked, is named by what it gave.
            const QString reason =
                swap.linesOn ? InCradleNotErased(SerialA, SerialB) : LostNotErased(SerialA);
            ASSERT_TRUE(swapper.ended);
            // The first run: told failed with its reason, nothing erased or switched off, and
            // nothing but the next instrument's connection sent after it was taken out.
            const Lines lines = ownLines(w.statusLines());
            const auto failed =
                std::find(lines.begin(), lines.end(), std::make_pair(AutoFailed, Red));
            ASSERT_LT(std::distance(failed, lines.end()), std::ptrdiff_t(lines.size()));
            ASSERT_NE(failed + 1, lines.end());
            EXPECT_EQ(failed[1], std::make_pair(reason, Red));
            const Lines firstRun(lines.begin(), failed);
            for (const QString& done : {RemovalComplete, PowerOffComplete})
                EXPECT_EQ(std::count(firstRun.begin(), firstRun.end(), std::make_pair(done, Green)),
                          0);
            // No erase was tried, so none is told failed.
            EXPECT_EQ(
                std::count(firstRun.begin(), firstRun.end(), std::make_pair(RemovalFailed, Red)),
                0);
            EXPECT_TRUE(std::none_of(firstRun.begin(), firstRun.end(),
                                     [](const auto& line) { return line.first == AutoComplete; }));
            for (const QString& r : swapper.sentAfter)
                EXPECT_TRUE(r == "RC,R," || r == "IN,R,") << r.toStdString();
            // Everything of the first instrument that was read is stored.
            // (Each of a run's downloads has its row: the first instrument's two interval
            // trends and five others, the second's one and five.)
            const QString first = "Select SeqNo From Log_Head Where SerialNo=?";
            EXPECT_EQ(w.db().query(first, {SerialA}).rowCount(), 7);

            // The instrument in the cradle now was downloaded, erased and switched off by a run
            // of its own, once the first had ended.
            EXPECT_EQ(w.statusTexts().last(), AutoComplete);
            EXPECT_EQ(w.statusTexts().count(AutoStart), 2);
            EXPECT_EQ(w.statusTexts().count(RemovalComplete), 1);
            EXPECT_TRUE(w.fake.intervals.empty());
            EXPECT_TRUE(w.fake.poweredOff);
            if (another) {
                EXPECT_EQ(w.db().query(first, {SerialB}).rowCount(), 6);
            }
        }
    }
}

// Without the removal, the power off is the run's only command to the instrument: another one
// that connected in the pause before it stays on.
TEST(AutomaticRun, WithoutRemovalAnotherInstrumentIsNotSwitchedOff) {
    for (const bool linesOn : {false, true}) {
        SCOPED_TRACE(linesOn ? "the cradle's lines kept on" : "the lines drop");
        AutomaticWindow w(false);
        Swapper swapper{w, swapMoments()[1], FakeQM73::Another(), linesOn};
        swapper.arm();
        ASSERT_TRUE(w.runOnce());
        ASSERT_TRUE(swapper.ended);
        for (const QString& r : swapper.sentAfter)
            EXPECT_TRUE(r == "RC,R," || r == "IN,R,") << r.toStdString();
        const QStringList texts = w.statusTexts();
        const qsizetype failed = texts.indexOf(AutoFailed);
        ASSERT_GE(failed, 0);
        EXPECT_EQ(texts.value(failed + 1),
                  linesOn ? InCradleNotErased(SerialA, SerialB) : LostNotErased(SerialA));
        EXPECT_FALSE(texts.mid(0, failed).contains(PowerOffComplete));
        // Its own run switches it off, once it has connected as a new instrument.
        for (int i = 0; i < 200 && w.statusTexts().last() != AutoComplete; ++i)
            w.tick();
        EXPECT_EQ(w.statusTexts().count(AutoStart), 2);
        EXPECT_EQ(w.statusTexts().last(), AutoComplete);
        EXPECT_TRUE(w.fake.poweredOff);
        EXPECT_EQ(w.fake.intervals.size(), 1u);
    }
}

// An instrument that takes the place of the one that connected before its run's first request
// is simply the run's instrument: it is downloaded, erased and switched off.
TEST(AutomaticRun, AnInstrumentSwappedBeforeTheFirstRequestIsTheOneDownloaded) {
    AutomaticWindow w(true);
    {
        mainwindow::BusyScope command(w.window->busy, platform::UserInput::Allowed);
        ASSERT_TRUE(w.connect());
        ASSERT_TRUE(w.takeOut());
        ASSERT_TRUE(w.putIn(FakeQM73::Another()));
        EXPECT_FALSE(w.statusTexts().contains(AutoStart));
    }
    ASSERT_TRUE(w.runOnce());
    EXPECT_EQ(w.statusTexts().last(), AutoComplete);
    EXPECT_EQ(w.statusTexts().count(AutoStart), 1);
    EXPECT_TRUE(w.fake.intervals.empty());
    EXPECT_TRUE(w.fake.poweredOff);
    EXPECT_EQ(w.db().query("Select SeqNo From Log_Head Where SerialNo=?", {SerialA}).rowCount(), 0);
    EXPECT_GT(w.db().query("Select SeqNo From Log_Head Where SerialNo=?", {SerialB}).rowCount(), 0);
}

// A run that lost its instrument before switching it off says, on the line right after "Failed",
// what became of that instrument's data: erased once the instrument accepted the erase, even
// when the polls that confirm it were cut; not erased otherwise. Nothing is sent to it after the
// loss, what was stored stays stored, and an instrument put in its place gets a run of its own.
TEST(AutomaticRun, ARunThatLostItsInstrumentSaysWhetherItsDataWereErased) {
    struct Case {
        const char* name;
        std::function<void(AutomaticWindow&)> prepare;  // none: lost at `moment`
        SwapMoment moment;
        bool erased;
        QStringList removal;  // the removal's lines in the run
        bool logsEmptied;     // the instrument finished its erase
    };
    const auto dropped = [](AutomaticWindow& w) { return !w.rig.serial.plugged; };
    const std::vector<Case> cases = {
        {"in the pause before the removal",
         nullptr,
         inPause("in the pause before the removal", lastLogAsked),
         false,
         {},
         false},
        {"as the erase is asked for",
         linesDropAt("XC,W,"),
         {"as the erase", dropped},
         false,
         {RemovalFailed},
         false},
        {"between the erase and its confirmation",
         linesDropAt("XC,C,"),
         {"at the confirmation", dropped},
         true,
         {},
         false},
        {"in the pause before the power off",
         nullptr,
         inPause("in the pause before the power off", eraseConfirmed),
         true,
         {RemovalComplete},
         true},
    };
    for (const Case& c : cases) {
        for (const bool another : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (another ? ", another put in" : ", none put in"));
            AutomaticWindow w(true);
            if (c.prepare) c.prepare(w);
            Swapper swapper{w, c.moment,
                            another ? std::optional(FakeQM73::Another()) : std::nullopt};
            swapper.arm();
            ASSERT_TRUE(w.runOnce());
            w.tick(60);
            ASSERT_TRUE(swapper.ended);

            // "Failed", its reason right after it, then the empty line that closes the run.
            const Lines told = fromFailed(w);
            ASSERT_GE(told.size(), 3u);
            EXPECT_EQ(told[1],
                      std::make_pair(c.erased ? LostErased(SerialA) : LostNotErased(SerialA), Red));
            EXPECT_EQ(told[2].first, QString());
            const QStringList texts = w.statusTexts();
            const QStringList firstRun = texts.mid(0, texts.indexOf(AutoFailed));
            QStringList removal;
            for (const QString& line : firstRun)
                if (line == RemovalComplete || line == RemovalFailed) removal << line;
            EXPECT_EQ(removal, c.removal);
            EXPECT_FALSE(firstRun.contains(PowerOffComplete));
            // Nothing but the next instrument's connection sent after the loss.
            for (const QString& r : swapper.sentAfter)
                EXPECT_TRUE(r == "RC,R," || r == "IN,R,") << r.toStdString();
            EXPECT_TRUE(inOrder(serialLines(w.serialLog()), {SerialStart, SerialFailed}));
            const QString logHeads = "Select SeqNo From Log_Head Where SerialNo=?";
            EXPECT_EQ(w.db().query(logHeads, {SerialA}).rowCount(), 7);

            if (another) {
                // Told connected only after the run, and run on its own.
                EXPECT_GT(texts.lastIndexOf(Connected), texts.indexOf(AutoFailed));
                EXPECT_EQ(texts.count(AutoStart), 2);
                EXPECT_EQ(texts.last(), AutoComplete);
                EXPECT_EQ(w.db().query(logHeads, {SerialB}).rowCount(), 6);
                EXPECT_TRUE(w.fake.intervals.empty());
                EXPECT_TRUE(w.fake.poweredOff);
            } else {
                EXPECT_EQ(texts.count(AutoStart), 1);
                EXPECT_EQ(texts.last(), told[1].first);
                EXPECT_EQ(w.fake.intervals.empty(), c.logsEmptied);
                EXPECT_FALSE(w.fake.poweredOff);
            }
        }
    }
}

// Another instrument is named only once the status log has told its connection, and only when
// it is not the lost one back; every serial number as it is shown.
TEST(RunLostReason, NamesAnotherInstrumentOnlyOnceItsConnectionWasTold) {
    using comm::InstrumentIdentity;
    const QString named = "Reason: the connection to the instrument (serial number " + SerialA +
                          ") was lost during the run, and another instrument (serial number " +
                          SerialB + ") is connected now. ";
    const struct {
        const char* name;
        InstrumentIdentity run;
        bool erased;
        InstrumentIdentity connected;
        int64_t told;
        QString reason;
    } cases[] = {
        {"none connected", {1, SerialA}, false, {}, 1, LostNotErased(SerialA)},
        {"none connected, erased", {1, SerialA}, true, {}, 1, LostErased(SerialA)},
        {"another not told yet", {1, SerialA}, false, {2, SerialB}, 1, LostNotErased(SerialA)},
        {"another not told yet, erased", {1, SerialA}, true, {2, SerialB}, 1, LostErased(SerialA)},
        {"another told",
         {1, SerialA},
         false,
         {2, SerialB},
         2,
         named + "Nothing was erased or switched off; what was stored stays stored, and the "
                 "instrument connected now gets a run of its own."},
        {"another told, erased",
         {1, SerialA},
         true,
         {2, SerialB},
         2,
         named + "The data of the lost one were erased, after all of them had been stored, but "
                 "it was not switched off; the instrument connected now gets a run of its own."},
        {"the same one back, told", {1, SerialA}, true, {2, SerialA}, 2, LostErased(SerialA)},
        {"serial numbers as shown",
         {1, "AB\r\nCD"},
         false,
         {2, QString(30, 'X')},
         2,
         "Reason: the connection to the instrument (serial number AB??CD) was lost during the "
         "run, and another instrument (serial number " +
             QString(21, 'X') +
             "...) is connected now. Nothing was erased or switched off; what was stored stays "
             "stored, and the instrument connected now gets a run of its own."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(download::RunLostReason(c.run, c.erased, c.connected, c.told), c.reason);
    }
}

// A run ended by what the instrument in the cradle answered when asked for its serial number is
// told by that answer, never as a lost line, whatever is connected by then.
TEST(RunLostReason, AnAnswerOfTheInstrumentInTheCradleIsToldAsItWas) {
    using comm::CradleAnswer;
    const QString kept =
        "The data of the run's instrument were not erased and it was not "
        "switched off; what was stored stays stored.";
    const QString erased =
        "The data of the run's instrument were erased, after all of them had "
        "been stored, but it was not switched off.";
    const QString asked =
        "Reason: asked for its serial number during the run, the instrument in "
        "the cradle ";
    const struct {
        const char* name;
        CradleAnswer answer;
        bool erased;
        QString reason;
    } cases[] = {
        {"another", {CradleAnswer::Another, SerialB}, false, InCradleNotErased(SerialA, SerialB)},
        {"another, erased",
         {CradleAnswer::Another, SerialB},
         true,
         asked + "gave " + SerialB + ", not the serial number of the run's instrument (" + SerialA +
             "). " + erased +
             " The instrument in the cradle gets a run of its own once it has connected."},
        {"no serial number",
         {CradleAnswer::NoSerial, {}},
         false,
         asked +
             "answered without one that could be read: it does not identify itself, and may "
             "no longer be the run's instrument (serial number " +
             SerialA + "). " + kept +
             " Switch the instrument off and on again, or try another "
             "cradle."},
        {"not in time, erased",
         {CradleAnswer::NotInTime, {}},
         true,
         asked +
             "did not answer in time, and may no longer be the run's instrument (serial "
             "number " +
             SerialA + "). " + erased +
             " Check that the instrument is switched on and sits well in its cradle."},
        {"the line lost", {CradleAnswer::LineLost, {}}, false, LostNotErased(SerialA)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(download::RunLostReason({1, SerialA}, c.erased, {2, SerialB}, 1, c.answer),
                  c.reason);
    }
}

TEST(AutomaticRun, PicturesOfARunThatLostItsInstrument) {
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        AutomaticWindow w(true);
        w.window->resize(1024, 720);
        // Its data erased, in the pause before the power off.
        Swapper swapper{w, inPause("in the pause before the power off", eraseConfirmed),
                        FakeQM73::Another()};
        // Taken as the run ends, before the next instrument's run writes its lines.
        swapper.onEnded = [&w, suffix = QString::fromLatin1(suffix)] {
            testsupport::savePicture(*w.window,
                                     QStringLiteral("frmMain-automatic-instrument-lost-") + suffix);
        };
        swapper.arm();
        for (int i = 0; i < 200 && !swapper.ended; ++i)
            w.tick();
        EXPECT_TRUE(swapper.ended);
    }
}
