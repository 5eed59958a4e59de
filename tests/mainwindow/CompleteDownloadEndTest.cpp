/*
 * Runs a Complete Download against a fake instrument, in English and then in Japanese, for each
 * case of a table, and checks the last status line's text and colour. A case either leaves the run
 * alone, makes one request's answer unreadable, or cancels at one request. The callback that
 * builds the window sets core::SwitchR from the case, which turns the run's 5 parts into 6.
 * spoil() arms the failure after connecting and before the download button is clicked, and only
 * status lines written after the click are compared. A second test saves pictures of the window
 * after a run stopped at a failed part.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/ModMain.h"
#include "tests/mainwindow/ReadWindow.h"
#include "tests/support/InstrumentWindow.h"
#include "tests/support/Pictures.h"

// The line that ends a Complete Download: the last of the run, in either language, green only
// when every part (the instrument information and each log) was stored, red with the counts
// when a part failed, when the run stopped at a failure, or when it was cancelled.

using namespace downloadtest;

namespace {

using platform::StringTable;

// The colour expected only when every part was stored; every failed, stopped or cancelled case
// expects Red instead.
const int32_t Done = download::ColorStatusDone;

// How the run is spoiled as the instrument is sent its request.
enum class Spoil { Nothing, Unreadable, Cancel };

// One scenario: switchR picks 5 or 6 parts, spoil and request say how and where the run is
// spoiled, and english, japanese and color are the exact last line expected.
struct Case {
    const char* name;
    bool switchR;
    Spoil spoil;
    QString request;  // the request whose answer is spoiled
    QString english, japanese;
    int32_t color;
};

// The counts in each text follow from where the run is spoiled. For example, with the switch on,
// the unreadable DJ,R, answer leaves 2 parts stored, 1 failed and 3 not downloaded, out of 6. The
// second test takes entry 5, so that case must stay in fifth place counting from zero.
std::vector<Case> cases() {
    return {
        {"every part stored",
         false,
         Spoil::Nothing,
         {},
         "\"Complete Download\" finished: all 5 parts were stored.",
         "「一括ダウンロード」が完了しました：全5項目をすべて保存しました。",
         Done},
        {"every part stored, with the power events",
         true,
         Spoil::Nothing,
         {},
         "\"Complete Download\" finished: all 6 parts were stored.",
         "「一括ダウンロード」が完了しました：全6項目をすべて保存しました。",
         Done},
        {"the last part failed", false, Spoil::Unreadable, "TV,R,",
         "\"Complete Download\" finished: of its 5 parts, 4 stored, 1 failed.",
         "「一括ダウンロード」が終わりました：全5項目のうち、保存4件、失敗1件です。", Red},
        {"the power events failed, last with the switch", true, Spoil::Unreadable, "DO,R,",
         "\"Complete Download\" finished: of its 6 parts, 5 stored, 1 failed.",
         "「一括ダウンロード」が終わりました：全6項目のうち、保存5件、失敗1件です。", Red},
        {"stopped at the instrument information", false, Spoil::Unreadable, "HC,R,",
         "\"Complete Download\" stopped at a failed part: of its 5 parts, 0 stored, 1 failed, 4 "
         "not downloaded.",
         "「一括ダウンロード」は失敗した項目で中止しました：全5項目のうち、保存0件、失敗1件、"
         "未ダウンロード4件です。",
         Red},
        {"stopped at the alarm trend", true, Spoil::Unreadable, "DJ,R,",
         "\"Complete Download\" stopped at a failed part: of its 6 parts, 2 stored, 1 failed, 3 "
         "not downloaded.",
         "「一括ダウンロード」は失敗した項目で中止しました：全6項目のうち、保存2件、失敗1件、"
         "未ダウンロード3件です。",
         Red},
        {"cancelled in the alarm events", false, Spoil::Cancel, "VE,R,",
         "\"Complete Download\" was canceled: of its 5 parts, 3 stored, 2 not downloaded.",
         "「一括ダウンロード」を中止しました：全5項目のうち、保存3件、未ダウンロード2件です。",
         Red},
    };
}

// A cancel is handed to the window's cancelAt. An unreadable answer installs a request hook
// instead: when the matching body is sent, it fills the fake serial engine with 50 bad-checksum
// faults so that answer cannot be read. The hook holds w and c by reference, so both must outlive
// the run.
void spoil(InstrumentWindow& w, const Case& c) {
    if (c.spoil == Spoil::Cancel) {
        w.cancelAt(c.request);
        return;
    }
    if (c.spoil == Spoil::Nothing) return;
    w.onRequest = [&w, &c](const QString& body) {
        if (body == c.request) w.rig.serial.engine.faults.assign(50, Fault{Fault::BadChecksum, 0});
    };
}

}  // namespace

TEST(CompleteDownloadEnd, TheLastLineTellsHowTheWholeRunEnded) {
    for (const auto& [language, name] : {std::pair{StringTable::Language::English, "en"},
                                         std::pair{StringTable::Language::Japanese, "ja"}}) {
        // Held for one whole language pass, so every window of that pass is built and read in that
        // language.
        const testsupport::LanguageScope scope(language);
        for (const Case& c : cases()) {
            SCOPED_TRACE(std::string(name) + ", " + c.name);
            // The setup callback copies the case's switch into the global before the connection,
            // so the number of parts follows the case.
            InstrumentWindow w(FakeQM73::Typical(),
                               [&c](testsupport::WindowRig&) { core::SwitchR = c.switchR; });
            ASSERT_TRUE(w.connect());
            spoil(w, c);
            // Counts the lines already shown after connecting, so that only the run's own lines
            // are compared below.
            const size_t from = w.statusLines().size();
            // Button 0 starts the Complete Download; settle() then lets the run go on to its end
            // before the lines are read.
            w.click(0);
            w.settle();
            const Lines shown = w.statusLines(from);
            ASSERT_FALSE(shown.empty());
            const QString expected =
                language == StringTable::Language::English ? c.english : c.japanese;
            EXPECT_EQ(shown.back(), std::make_pair(expected, c.color));
            // Told once, and the block it closes ends with an empty line, as a run's result does.
            EXPECT_EQ(std::count(shown.begin(), shown.end(), shown.back()), 1);
            const Lines all = w.window->downloadPage->statusLog().lines();
            ASSERT_GE(all.size(), 2u);
            // Only the text is compared in the full log; the colour was checked against the shown
            // lines above.
            EXPECT_EQ(all[all.size() - 2].first, expected);
            EXPECT_TRUE(all.back().first.isEmpty());
        }
    }
}

// Saves a picture in each language of the run stopped at the alarm trend, with the window fixed at
// 1024 by 720 so that the pictures are alike from run to run.
TEST(CompleteDownloadEnd, PicturesOfARunStoppedAtAFailedPart) {
    for (const auto& [language, suffix] : {std::pair{StringTable::Language::English, "en"},
                                           std::pair{StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        const Case c = cases()[5];
        InstrumentWindow w(FakeQM73::Typical(),
                           [&c](testsupport::WindowRig&) { core::SwitchR = c.switchR; });
        w.window->resize(1024, 720);
        ASSERT_TRUE(w.connect());
        spoil(w, c);
        w.click(0);
        w.settle();
        testsupport::savePicture(*w.window,
                                 QStringLiteral("frmMain-complete-download-stopped-") + suffix);
    }
}
