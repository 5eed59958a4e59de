#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>
#include <map>

#include "core/ModMain.h"
#include "tests/support/InstrumentWindow.h"
#include "tests/support/Pictures.h"

// Every command that changes the instrument asks the instrument in the cradle for its serial
// number before each request and after its last one. What no question can see is the moment
// between an answer and the request it guards: another instrument put in the cradle right then
// (its lines on) receives that one request. Each command is run with the instrument changed right
// after the answer to each of its questions in turn: the other instrument receives that request
// and nothing more, nothing is told done that the instrument meant did not do, and the account
// says word for word what it received and which request may have reached either.

using platform::MsgAnswer;
using testsupport::FakeQM73;
using testsupport::InstrumentWindow;

namespace {

const QString SerialA = "SN000001";
const QString SerialB = "QM73-000456";

bool changing(const QString& request) {
    return request.mid(2, 3) == ",W," || request.mid(2, 3) == ",C,";
}

// The names of the requests that changed an instrument, as the user reads them; one sent again
// and again in a row is named once.
QString names(const QStringList& requests) {
    static const std::map<QString, QString> name = {
        {"XZ,W", "the user ID"},
        {"IN,W", "the serial number"},
        {"HN,W", "the manufacture number"},
        {"AP,W", "the alarm pattern"},
        {"XI,W", "the ID display"},
        {"SD,W", "the calibration limit display"},
        {"SM,W", "the calibration limit check"},
        {"XL,W", "the lunch break"},
        {"XA,W", "the alarm silence"},
        {"XB,W", "the confirmation beep"},
        {"XW,W", "the logger overwrite"},
        {"XT,W", "the back light"},
        {"UL,W", "the LCD contrast"},
        {"AT,W", "the O2 alarm"},
        {"A1,W", "the warning points"},
        {"A2,W", "the alarm points"},
        {"AS,W", "the STEL points"},
        {"AW,W", "the TWA points"},
        {"SA,W", "the auto-calibration values"},
        {"SC,W", "the calibration time limit"},
        {"XP,W", "the interval trend time"},
        {"UZ,W", "the zero settings"},
        {"AO,W", "the over-scale settings"},
        {"DW,W", "the order to keep the new settings"},
        {"HC,W", "the clock"},
        {"SZ,W", "the start of the zero calibration"},
        {"SZ,C", "the polls for the zero calibration's result"},
        {"S2,W", "the start of the span calibration"},
        {"S2,C", "the polls for the span calibration's result"},
        {"XC,W", "the erase"},
        {"XC,C", "the polls for the erase's end"},
        {"RO,W", "the power off"},
    };
    QStringList said;
    QString before;
    for (const QString& request : requests) {
        const QString key = request.left(4);
        if (key != before) said << name.at(key);
        before = key;
    }
    if (said.size() < 2) return said.value(0);
    const QString last = said.takeLast();
    return said.join(", ") + " and " + last;
}

// A connected window, with "-R", whose instrument's information has been read. From `record()`
// on it keeps every request the instrument in the cradle receives, and which instrument that
// was; once it has received `swapAfter` questions for the serial number, another instrument
// takes the place of the first before the next request is answered.
struct GapWindow : InstrumentWindow {
    struct Received {
        QString request;
        bool another = false;
    };
    std::vector<Received> received;
    int swapAfter = 0;  // 0: the same instrument throughout
    bool recording = false;
    bool swapped = false;
    int questions = 0;

    GapWindow() : InstrumentWindow(FakeQM73::Typical(), [](auto&) { core::SwitchR = true; }) {
        // The cradle keeps its lines on: after the power off's wait too the instrument in it is
        // asked.
        linesStayOn = true;
        onRequest = [this](const QString& body) { take(body); };
        EXPECT_TRUE(connect());
        click(1);
        settle();
        rig.dialogs.messages.clear();
    }
    void take(const QString& body) {
        if (!recording || body == "DN,R,") return;
        // The other instrument connecting as a new one: what it receives from then on is its own.
        if (swapped && body == "RC,R,") {
            recording = false;
            return;
        }
        // The user ID and sensor ID a question holds are asked before its serial number: the
        // answer to the serial number ends it.
        if (!swapped && swapAfter > 0 && questions == swapAfter) {
            swapped = true;
            FakeQM73 next = FakeQM73::Another();
            next.clock = "240101000000";
            fake = next;
        }
        received.push_back({body, swapped});
        if (body == "IN,R,") ++questions;
    }
    void record() {
        recording = true;
        from = statusLines().size();
    }
    // The requests that changed an instrument: the first one's, or the other one's.
    QStringList changed(bool another) const {
        QStringList found;
        for (const Received& r : received)
            if (r.another == another && changing(r.request)) found << r.request;
        return found;
    }
    // Every text the window told since `record()`: its status lines and its boxes.
    QStringList told() const {
        QStringList texts = statusTexts(from);
        for (const auto& m : rig.dialogs.messages)
            texts << m.text;
        return texts;
    }
    size_t from = 0;
};

// One command that changes the instrument, as the user gives it.
struct Command {
    const char* name;
    const char* caption;
    bool setPage;  // a command of the Set page: told in a box too, and read again before
    std::vector<MsgAnswer> answers;
    std::function<void(GapWindow&)> prepare;  // before the requests are kept
    std::function<void(GapWindow&)> press;
    QString done;  // what tells it carried out
    // The serial number it writes anew, if any: another instrument that took it gives it too,
    // and is known by its user ID.
    QString newSerial = {};
};

void openCalibration(GapWindow& w) {
    w.window->cmdInst_Click(4);
    w.window->instrument().setGasEnabled(3, true);
    w.window->instrument().setAutoCalib(3, 50);
    w.window->setPage->cmdOption[2]->click();
    w.settle();
}

const std::vector<Command>& commands() {
    static const std::vector<Command> all = {
        {"clear",
         "Clear Logger Data",
         false,
         {MsgAnswer::Yes},
         {},
         [](GapWindow& w) { w.click(7); },
         "QM-73 Data Removal Complete."},
        {"power off",
         "Power Off",
         false,
         {MsgAnswer::Yes},
         {},
         [](GapWindow& w) { w.click(8); },
         "QM-73 Auto Power OFF Complete."},
        // The defaults of the Download page have no serial number of their own.
        {"initialize",
         "Initialize",
         false,
         {MsgAnswer::Yes},
         {},
         [](GapWindow& w) { w.click(9); },
         "QM-73 Upload Complete.",
         "*"},
        {"update",
         "Update",
         true,
         {MsgAnswer::Yes},
         [](GapWindow& w) {
             w.window->instrument().setUserID("NEWUSER");
             w.window->instrument().setAlarmMode(1);
         },
         [](GapWindow& w) { w.window->settingsCommands->cmdOption_Click(0); },
         "Upload Complete."},
        {"update of the serial number",
         "Update",
         true,
         {MsgAnswer::Yes},
         [](GapWindow& w) {
             w.window->instrument().setUserID("NEWUSER");
             w.window->instrument().setSerialNo("SN999999");
         },
         [](GapWindow& w) { w.window->settingsCommands->cmdOption_Click(0); },
         "Upload Complete.",
         "SN999999"},
        {"clock",
         "Date/Time Set",
         true,
         {MsgAnswer::Yes},
         {},
         [](GapWindow& w) { w.window->settingsCommands->cmdOption_Click(1); },
         "Upload Complete."},
        {"default set",
         "Default Set",
         true,
         {MsgAnswer::Yes, MsgAnswer::Yes},
         {},
         [](GapWindow& w) { w.window->settingsCommands->cmdOption_Click(3); },
         "Upload Complete."},
        {"zero",
         "Zero",
         true,
         {},
         openCalibration,
         [](GapWindow& w) { w.window->setPage->cmdCal[0]->click(); },
         "Adjustment Complete."},
        {"span",
         "Span",
         true,
         {},
         openCalibration,
         [](GapWindow& w) { w.window->setPage->cmdCal[1]->click(); },
         "Adjustment Complete."},
    };
    return all;
}

// Runs `c` with the other instrument put in after `swapAfter` questions (0: never).
void run(GapWindow& w, const Command& c, int swapAfter) {
    if (c.prepare) c.prepare(w);
    w.swapAfter = swapAfter;
    w.rig.dialogs.answers.assign(c.answers.begin(), c.answers.end());
    w.record();
    c.press(w);
    w.settle();
}

bool toldDone(const GapWindow& w, const Command& c) {
    for (const QString& text : w.told())
        if (text.contains(c.done)) return true;
    return false;
}

// Of the run `whole` of one instrument: the request sent right after the answer to question `n`,
// and the requests that changed the instrument before that question.
QString requestAfter(const QStringList& whole, int n) {
    int questions = 0;
    qsizetype i = 0;
    for (; i < whole.size() && questions < n; ++i)
        if (whole[i] == "IN,R,") ++questions;
    return questions == n ? whole.value(i) : QString();
}
QStringList changedBefore(const QStringList& whole, int n) {
    QStringList received;
    int questions = 0;
    for (const QString& request : whole) {
        if (request == "IN,R," && ++questions == n) break;
        if (changing(request)) received << request;
    }
    return received;
}

// The account of `c` cut short after question `n` of the run `whole` of the same instrument.
// Empty when nothing is to be told: no other instrument was found.
QString account(const Command& c, const QStringList& whole, int n) {
    // The requests before the question `n` reached the instrument meant, which answered it; the
    // next one went out after its answer.
    const QStringList received = changedBefore(whole, n);
    const QString next = requestAfter(whole, n);
    if (next.isEmpty()) return {};
    // The instrument meant goes by the new serial number once it received it; the other
    // instrument that took it in its place leaves it the one it had.
    const QString meant =
        received.filter(QRegularExpression("^IN,W,")).isEmpty() ? SerialA : c.newSerial;
    const QString step =
        c.setPage ? "Put the instrument it was meant for (serial number " + meant +
                        ") back in its cradle; once it has connected, read its settings again "
                        "with \"Instrument Information\" on the Download page, then ask again."
                  : "Put the instrument it was meant for (serial number " + meant +
                        ") back in its cradle and ask again once it has connected.";
    const QString caption = QString::fromLatin1(c.caption);
    // A read went out after the last request was answered for: the command was carried out,
    // and nothing of it is to be asked again.
    if (!changing(next))
        return "\"" + caption +
               "\" was carried out, but what was read after it was not kept: the instrument it "
               "was meant for (serial number " +
               meant + ") received " + names(received) +
               "; asked again for its serial number after that, the instrument in the cradle "
               "gave " +
               SerialB +
               ". Nothing needs to be asked again. To see what the instrument it was meant for "
               "(serial number " +
               meant +
               ") holds now, read its settings with \"Instrument Information\" on the Download "
               "page once it has connected in its cradle.";
    QString text = "\"" + caption + "\" was cut short: ";
    // The other instrument that took the new serial number gives it too.
    if (next.startsWith("IN,W,"))
        text +=
            "asked again for its serial number after the new one was written, the "
            "instrument in the cradle gave it (" +
            c.newSerial +
            "), but its user ID or sensor ID is not that of the instrument it was meant for "
            "(serial number " +
            SerialA + " before): it is another instrument.";
    else
        text += "asked again for its serial number, the instrument in the cradle gave " + SerialB +
                ", not the serial number of the instrument it was meant for (" + meant + ").";
    if (!received.isEmpty()) text += " That instrument received " + names(received) + ".";
    text += " Sent after that instrument last answered, " + names({next}) +
            " may have reached it or the instrument now in the cradle.";
    if (next.startsWith("XC,W,"))
        text += " The instrument now in the cradle (serial number " + SerialB +
                ") may have been erased: download it before anything else.";
    return text + " Nothing more was sent. " + step;
}

}  // namespace

// The same instrument throughout gets every request, each right after a question, a question
// after the last, and is told complete.
TEST(ChangeAfterAnswer, TheSameInstrumentThroughoutGetsEveryRequestAndIsToldComplete) {
    for (const Command& c : commands()) {
        SCOPED_TRACE(c.name);
        GapWindow w;
        run(w, c, 0);
        EXPECT_TRUE(toldDone(w, c)) << w.told().join('\n').toStdString();
        QStringList requests;
        for (const auto& r : w.received)
            requests << r.request;
        ASSERT_FALSE(w.changed(false).isEmpty());
        for (qsizetype i = 0; i < requests.size(); ++i)
            if (changing(requests[i])) {
                EXPECT_EQ(requests.value(i - 1), "IN,R,") << requests[i].toStdString();
            }
        // The question after the last request: the user ID and sensor ID it holds once a new
        // serial number was written, then the serial number.
        const qsizetype last = requests.lastIndexOf(QRegularExpression("^..,[WC],.*"));
        const QString question = c.newSerial.isEmpty() ? "IN,R," : "XK,R, XZ,R, IN,R,";
        EXPECT_TRUE(requests.mid(last + 1).join(' ').startsWith(question))
            << requests.join(' ').toStdString();
        EXPECT_EQ(w.told().filter("cut short").size(), 0);
        EXPECT_EQ(w.told().filter("was not kept").size(), 0);
    }
}

// Changed right after the answer to each question in turn: the other instrument receives the one
// request sent after that answer and no other that changes it; what the first one received is
// told as received, that request as one that may have reached either; nothing is told done that
// was not.
TEST(ChangeAfterAnswer, TheRequestAfterTheLastAnswerIsToldAsOneThatMayHaveReachedEither) {
    for (const Command& c : commands()) {
        QStringList whole;
        int questions = 0;
        {
            GapWindow w;
            run(w, c, 0);
            for (const auto& r : w.received)
                whole << r.request;
            questions = static_cast<int>(whole.count("IN,R,"));
        }
        ASSERT_GT(questions, 1) << c.name;
        for (int n = 1; n <= questions; ++n) {
            SCOPED_TRACE(std::string(c.name) + ", after question " + std::to_string(n));
            GapWindow w;
            run(w, c, n);
            const QString expected = account(c, whole, n);
            // After the last question the command sends nothing more: the instrument meant
            // answered after every request.
            if (!w.swapped) {
                EXPECT_TRUE(expected.isEmpty());
                EXPECT_TRUE(toldDone(w, c)) << w.told().join('\n').toStdString();
                continue;
            }
            const QStringList toAnother = w.changed(true);
            // At most the one request sent after the last answer of the first instrument.
            EXPECT_LE(toAnother.size(), 1) << toAnother.join(' ').toStdString();
            if (!toAnother.isEmpty()) {
                EXPECT_TRUE(expected.contains("Sent after that instrument last answered"));
            }
            const QStringList told = w.told();
            // Switched off by the power off sent after the last answer, the other instrument
            // answers no more than the one meant would: no question can tell them apart.
            if (expected.isEmpty() || w.fake.poweredOff) {
                EXPECT_TRUE(toldDone(w, c)) << told.join('\n').toStdString();
                continue;
            }
            // Told in the status log, and in a box where the user asked on the Set page, under a
            // title that says what was done.
            const bool carriedOut = expected.contains("was carried out");
            for (const auto& m : w.rig.dialogs.messages)
                if (m.text == expected) {
                    EXPECT_EQ(m.title, carriedOut ? "Carried out" : "Cut short");
                }
            EXPECT_EQ(told.count(expected), c.setPage ? 2 : 1)
                << "expected: " << expected.toStdString() << "\ntold:\n"
                << told.join('\n').toStdString();
            // Done only where every request reached the instrument meant.
            if (!carriedOut || c.done != "Adjustment Complete.") {
                EXPECT_FALSE(toldDone(w, c)) << told.join('\n').toStdString();
            }
            // One line tells the outcome, with one next step: no failure or unconfirmed erase
            // told beside it.
            EXPECT_EQ(told.filter("QM-73 No Response").size(), 0);
            EXPECT_EQ(told.filter("accepted the data removal").size(), 0);
            EXPECT_EQ(told.filter("Removal Failed").size(), 0);
            EXPECT_FALSE(w.window->busy.busy());
            // The other instrument holds what it held but what that one request changed.
            const QString next = requestAfter(whole, n);
            ASSERT_LE(toAnother.size(), 1);
            EXPECT_EQ(toAnother.value(0).left(5), changing(next) ? next.left(5) : QString());
            if (!next.startsWith("IN,W,")) {
                EXPECT_EQ(w.fake.serial, SerialB);
            }
            // No write makes it answer as the first one.
            EXPECT_NE(w.fake.serial, SerialA);
            EXPECT_EQ(w.fake.intervals.size(), 1u);
        }
    }
}

// The settings read back after Default Set and the calibration read back after a span come from
// the instrument in the cradle: read from another one, they are neither stored under the first
// one's serial number nor shown as its.
TEST(ChangeAfterAnswer, WhatIsReadBackFromAnotherInstrumentIsNeitherStoredNorShown) {
    struct Case {
        const char* command;
        QString before;  // the other instrument is in the cradle from this read on
    };
    const Case cases[] = {{"default set", "VP,R,"},
                          {"default set", "GJ,R,"},
                          {"default set", "UK,R,"},
                          {"span", "SO,R,"},
                          {"span", "IH,R,4,"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.command) + ", from " + k.before.toStdString());
        const Command* c = nullptr;
        for (const Command& each : commands())
            if (std::string(each.name) == k.command) c = &each;
        ASSERT_NE(c, nullptr);
        GapWindow w;
        if (c->prepare) c->prepare(w);
        w.rig.dialogs.answers.assign(c->answers.begin(), c->answers.end());
        w.recording = true;
        w.onRequest = [&w, &k](const QString& body) {
            if (!w.swapped && body == k.before) {
                w.swapped = true;
                FakeQM73 next = FakeQM73::Another();
                next.latestCalibration[3] = "230101000000  9.9 99.9";
                next.history = {{"230505", "120000", "  9.9", " 99.9", "CH4 50%"}};
                w.fake = next;
            }
            w.take(body);
        };
        c->press(w);
        w.settle();
        ASSERT_TRUE(w.swapped);
        // The page shows no settings of the other instrument as the first one's: after Default
        // Set none at all, after a span the first one's, without the other's calibration.
        const core::clsInstrument& inst = w.window->instrument();
        EXPECT_NE(inst.SerialNo(), SerialB);
        EXPECT_NE(inst.UserID(), "USER-B");
        if (std::string(k.command) == "default set") {
            EXPECT_EQ(w.window->logs.shown.identity().connection, 0);
        } else {
            EXPECT_EQ(inst.SerialNo(), SerialA);
            EXPECT_NE(inst.CalibDate(3).year(), 2023);
        }
        // Nothing the other instrument gave is stored under the first one's serial number.
        const auto count = [&w](const QString& sql) { return w.db().query(sql).longValue(0, "n"); };
        EXPECT_EQ(count("Select Count(*) As n From cLatestHist Where Gas4CalDate Like "
                        "'2023-01-01%'"),
                  0);
        EXPECT_EQ(count("Select Count(*) As n From cHistory Where Dates Like '2023-05-05%'"), 0);
        EXPECT_EQ(w.told().filter("was not kept").size(), 2);
    }
}

// The automatic run's erase and power off, the instrument changed right after the answer to each
// of their questions: the reason of the failed run tells what became of the run's instrument as
// far as it is known, an erase that may have reached the other instrument with it.
TEST(ChangeAfterAnswer, TheAutomaticRunToldWhatBecameOfItsInstrument) {
    const QString asked =
        "Reason: asked for its serial number during the run, the instrument in "
        "the cradle gave " +
        SerialB + ", not the serial number of the run's instrument (" + SerialA + "). ";
    const QString cradle =
        " The instrument in the cradle gets a run of its own once it has "
        "connected.";
    const QString erased =
        "The data of the run's instrument were erased, after all of them had "
        "been stored, but it was not switched off.";
    const QString eraseInGap =
        "The erase went out after the run's instrument last answered: it may have erased the "
        "run's instrument or the instrument now in the cradle (serial number " +
        SerialB +
        "), which should be downloaded before anything else. Neither was switched off; what was "
        "stored stays stored.";
    // The run of one instrument throughout, and where its erase starts.
    const auto runOf = [](int swapAfter) {
        auto w = std::make_unique<GapWindow>();
        w->rig.dialogs.answers = {MsgAnswer::Yes, MsgAnswer::Yes};
        w->window->downloadPage->chkAutoLoad[0]->click();
        w->window->downloadPage->chkAutoLoad[1]->click();
        w->rig.dialogs.messages.clear();
        w->swapAfter = swapAfter;
        w->record();
        // Taken out and put back: the run starts as it connects again.
        EXPECT_TRUE(w->takeOut());
        w->rig.serial.plugged = true;
        const auto ended = [&w] {
            const QStringList texts = w->statusTexts(w->from);
            return texts.contains("QM-73 Automatic Download Complete.") ||
                   texts.contains("QM-73 Automatic Download Failed.");
        };
        for (int i = 0; i < 300 && !ended(); ++i)
            w->tick();
        EXPECT_TRUE(ended());
        return w;
    };
    QStringList whole;
    {
        const auto same = runOf(0);
        EXPECT_TRUE(same->statusTexts(same->from).contains("QM-73 Automatic Download Complete."));
        for (const auto& r : same->received)
            whole << r.request;
    }
    const qsizetype erase = whole.indexOf("XC,W,");
    ASSERT_GT(erase, 0);
    const int first = static_cast<int>(whole.mid(0, erase).count("IN,R,"));
    const int last = static_cast<int>(whole.count("IN,R,"));
    for (int n = first; n <= last; ++n) {
        SCOPED_TRACE("after question " + std::to_string(n));
        const auto w = runOf(n);
        const QString next = requestAfter(whole, n);
        const QStringList texts = w->statusTexts(w->from);
        const QStringList toAnother = w->changed(true);
        ASSERT_LE(toAnother.size(), 1);
        EXPECT_EQ(toAnother.value(0).left(5), changing(next) ? next.left(5) : QString());
        // Switched off by the power off, the other instrument answers no more than the one meant
        // would; after the last question nothing more is sent.
        if (next.startsWith("RO,W,") || !w->swapped) {
            EXPECT_TRUE(texts.contains("QM-73 Automatic Download Complete."))
                << texts.join('\n').toStdString();
            continue;
        }
        const qsizetype failed = texts.indexOf("QM-73 Automatic Download Failed.");
        ASSERT_GE(failed, 0) << texts.join('\n').toStdString();
        const QString reason =
            next.startsWith("XC,W,") ? asked + eraseInGap + cradle : asked + erased + cradle;
        EXPECT_EQ(texts.value(failed + 1), reason) << texts.join('\n').toStdString();
        EXPECT_FALSE(texts.contains("QM-73 Data Removal Failed."));
    }
}

// The accounts as the user sees them, in each language: a box of the Set page whose new serial
// number another instrument took, a span whose calibration came back from another instrument,
// and the Download page's red line of an erase that may have reached the other one.
TEST(ChangeAfterAnswer, PicturesOfTheAccounts) {
    const auto command = [](const char* name) {
        for (const Command& c : commands())
            if (std::string(c.name) == name) return c;
        return commands().front();
    };
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        const struct {
            const char* name;
            int swapAfter;
        } boxes[] = {{"update of the serial number", 2}, {"span", 5}};
        for (const auto& b : boxes) {
            GapWindow w;
            run(w, command(b.name), b.swapAfter);
            ASSERT_FALSE(w.rig.dialogs.messages.empty()) << b.name;
            const auto& box = w.rig.dialogs.messages.back();
            testsupport::saveBoxPicture(
                box.text, box.title, QMessageBox::Warning,
                QStringLiteral("box-%1-").arg(QString(b.name).replace(' ', '-')) + suffix);
        }
        GapWindow w;
        w.window->resize(1024, 720);
        run(w, command("clear"), 1);
        w.settle();
        testsupport::savePicture(*w.window,
                                 QStringLiteral("frmMain-erase-may-have-reached-") + suffix);
    }
}
