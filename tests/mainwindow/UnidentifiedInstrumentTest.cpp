// The Download page tells once, in red, of an instrument that answers the connect request but
// does not give its serial number; the instrument is asked again sparingly, and connects as any
// other once it gives its serial number.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "core/ModMain.h"
#include "tests/support/InstrumentWindow.h"
#include "tests/support/Pictures.h"

using download::ColorStatusFailed;
using testsupport::Fault;
using testsupport::InstrumentWindow;

namespace {

const QString UnidentifiedText =
    "The instrument answers but does not identify itself (it gives no serial number), so "
    "nothing else is sent to it. Switch the instrument off and on again, or try another cradle.";
const QString NoResponseText = "QM-73 No Response. Check Port,Cable And Power.";
const QString Connected = "QM-73...Connection Successful.";

constexpr int FortySeconds = 400;

// How the instrument answers the request for its serial number.
struct Answer {
    const char* name;
    std::function<std::optional<QStringList>(InstrumentWindow&)> answer;
};

const std::vector<Answer>& faultyAnswers() {
    static const std::vector<Answer> all = {
        {"no answer", [](InstrumentWindow&) { return std::optional<QStringList>(); }},
        {"an answer 3 s late",
         [](InstrumentWindow& w) {
             w.rig.serial.engine.faults.push_front(Fault{Fault::Late, 30});
             return w.fake.answer("IN,R,");
         }},
        {"an answer with no field",
         [](InstrumentWindow&) { return std::optional<QStringList>(QStringList{"IN,R,"}); }},
        {"a blank serial number",
         [](InstrumentWindow&) { return std::optional<QStringList>(QStringList{"IN,R,  "}); }},
    };
    return all;
}

// A started window whose instrument answers the request for its serial number with `answer`
// while `faulty` holds; every request the instrument receives is kept.
struct UnidentifiedWindow : InstrumentWindow {
    bool faulty = true;
    QStringList requests;

    explicit UnidentifiedWindow(const Answer& answer) {
        rig.serial.engine.responder = [this, &answer](const QString& body) {
            requests << body;
            if (body == "IN,R," && faulty) return answer.answer(*this);
            return fake.answer(body);
        };
    }
    qsizetype linesOf(const QString& text, int32_t color) const {
        qsizetype n = 0;
        for (const auto& line : statusLines())
            if (line.first == text && line.second == color) ++n;
        return n;
    }
};

// 40 s of an instrument answering `answer`, then giving its serial number.
void toldOnceThenConnected(const Answer& answer) {
    UnidentifiedWindow w(answer);
    w.tick(FortySeconds);
    EXPECT_FALSE(w.window->uclVY5103.Connected());
    EXPECT_EQ(w.linesOf(UnidentifiedText, ColorStatusFailed), 1)
        << w.statusTexts().join('\n').toStdString();
    EXPECT_EQ(w.statusTexts().count(NoResponseText), 0);
    EXPECT_EQ(w.statusTexts().count(Connected), 0);
    EXPECT_EQ(w.enabledDownloadButtons(), std::vector<bool>(11, false));
    // A few attempts at once, then one every 5 s: each the connect request and the request
    // for the serial number, nothing else.
    const qsizetype attempts = w.requests.count("RC,R,");
    EXPECT_LE(attempts, comm::uclVyif::QuickIdentifyAttempts +
                            FortySeconds / comm::uclVyif::IdentifyIntervalTicks);
    EXPECT_EQ(w.requests.size(), attempts + w.requests.count("IN,R,"));
    EXPECT_LE(w.requests.count("IN,R,"), attempts);

    // It gives its serial number: connected and told as any instrument is.
    w.faulty = false;
    ASSERT_TRUE(w.connect(comm::uclVyif::IdentifyIntervalTicks + 20));
    w.settle();
    EXPECT_EQ(w.statusTexts().count(Connected), 1);
    EXPECT_EQ(w.linesOf(UnidentifiedText, ColorStatusFailed), 1);
    EXPECT_TRUE(w.enabledDownloadButtons()[1]);
}

}  // namespace

TEST(UnidentifiedInstrument, TheDownloadPageTellsItOnceInRedAndConnectsOnceItGivesItsSerialNo) {
    for (const Answer& answer : faultyAnswers()) {
        SCOPED_TRACE(answer.name);
        toldOnceThenConnected(answer);
    }
}

TEST(UnidentifiedInstrument, PicturesOfAnInstrumentThatDoesNotIdentifyItself) {
    for (const auto& [language, suffix] :
         {std::pair{platform::StringTable::Language::English, "en"},
          std::pair{platform::StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        UnidentifiedWindow w(faultyAnswers().front());
        w.window->resize(1024, 720);
        w.tick(FortySeconds / 4);
        const QString text = platform::LoadResText(5997);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_EQ(w.linesOf(text, ColorStatusFailed), 1);
        testsupport::savePicture(*w.window,
                                 QStringLiteral("frmMain-download-unidentified-") + suffix);
    }
}
