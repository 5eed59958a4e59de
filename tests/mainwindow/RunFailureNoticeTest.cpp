#include <gtest/gtest.h>

#include <QDateTime>
#include <QTest>
#include <functional>
#include <string>

#include "core/ModMain.h"
#include "mainwindow/download/RunReason.h"
#include "mainwindow/shell/Layout.h"
#include "tests/mainwindow/AutomaticWindow.h"
#include "tests/support/Pictures.h"

// The notice of a failed automatic run above the status log: it names the run's instrument and
// its failure, stays through the runs after it until the user clicks it, and takes its room from
// the top of the log alone.

using namespace automatictest;

namespace {

using platform::StringTable;

const QString SerialA = "SN000001";
const QString SerialB = "QM73-000456";

QString runFailed(StringTable::Language language, const QString& serial) {
    return language == StringTable::Language::English
               ? "Automatic Download of the instrument (serial number " + serial +
                     ") failed (click to dismiss)."
               : "計器（シリアル番号：" + serial +
                     "）の自動ダウンロードに失敗しました（クリックで閉じます）。";
}

QString earlierFailures(StringTable::Language language, int count) {
    return language == StringTable::Language::English
               ? QStringLiteral("Earlier failed runs not yet dismissed: %1.").arg(count)
               : QStringLiteral("まだ閉じていない以前の失敗：%1回").arg(count);
}

download::RunFailureNotice& notice(AutomaticWindow& w) {
    return *w.window->downloadPage->lblRunFailed;
}

// What the notice reads.
QString shownText(const download::RunFailureNotice& shown) {
    return shown.text();
}

// How a run of the instrument in the cradle fails, and the lines (in the language in force) that
// name its failure.
struct Failure {
    const char* name;
    bool removal;
    std::function<void(AutomaticWindow&)> spoil;
    std::function<QStringList()> told;
};

std::vector<Failure> failures() {
    return {
        {"the erase refused", true, [](AutomaticWindow& w) { w.fake.refusedWrites << "XC"; },
         [] { return QStringList{platform::LoadResText(5435).trimmed()}; }},
        {"cancelled", false, [](AutomaticWindow& w) { w.cancelAt("DR,R,"); },
         [] { return QStringList{platform::LoadResText(5462)}; }},
        {"the instrument lost", false,
         [](AutomaticWindow& w) {
             w.onRequest = [&w](const QString& body) {
                 if (body == "DJ,R,")
                     w.rig.serial.engine.faults.assign(1, Fault{Fault::DropLines, 0});
             };
         },
         [] { return QStringList{platform::LoadResText(5995, {SerialA})}; }},
    };
}

// The run's result lines in the language in force.
QString completeText() {
    return platform::LoadResText(5410).trimmed();
}
QString failedText() {
    return platform::LoadResText(5411).trimmed();
}

// Ticks until a run has told its result, in either language.
bool runEnds(AutomaticWindow& w) {
    const auto ended = [&w] {
        const QStringList texts = w.statusTexts(w.from_);
        return texts.contains(completeText()) || texts.contains(failedText());
    };
    for (int i = 0; i < 200 && !ended(); ++i)
        w.tick();
    return ended();
}

// The instrument in the cradle goes and `next` is put in: its own run begins as it connects.
::testing::AssertionResult nextRunEnds(AutomaticWindow& w, FakeQM73 next) {
    w.onRequest = {};
    if (!w.takeOut()) return ::testing::AssertionFailure() << "not taken out";
    next.clock = QDateTime::currentDateTime().toString(QStringLiteral("yyMMddHHmmss"));
    w.fake = std::move(next);
    w.mark();
    w.rig.serial.plugged = true;
    if (!runEnds(w)) return ::testing::AssertionFailure() << "no run";
    return ::testing::AssertionSuccess();
}

// ... and goes through.
::testing::AssertionResult nextRunCompletes(AutomaticWindow& w, FakeQM73 next) {
    const ::testing::AssertionResult ended = nextRunEnds(w, std::move(next));
    if (!ended) return ended;
    if (w.statusTexts().last() != completeText())
        return ::testing::AssertionFailure() << w.statusTexts().last().toStdString();
    return ::testing::AssertionSuccess();
}

// The notice shown whole above the log, below the title, the log's bottom where it was.
void expectRoomAboveTheLog(AutomaticWindow& w, const QRect& logBefore) {
    const download::RunFailureNotice& shown = notice(w);
    const QRect n = shown.geometry(), log = w.window->downloadPage->rtbLog->geometry();
    EXPECT_GT(n.top(), w.window->downloadPage->lblTitle0->geometry().bottom());
    EXPECT_LT(n.bottom(), log.top());
    EXPECT_EQ(n.left(), log.left());
    EXPECT_EQ(n.width(), log.width());
    EXPECT_EQ(log.bottom(), logBefore.bottom());
    EXPECT_GE(n.height(), shown.heightForWidth(n.width()));  // nothing of its text cut
    EXPECT_GE(log.height(), logBefore.height() / 2);
}

}  // namespace

TEST(RunFailureNotice, StaysThroughTheNextInstrumentsRunUntilClicked) {
    for (const auto& [language, name] : {std::pair{StringTable::Language::English, "en"},
                                         std::pair{StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        for (const Failure& f : failures()) {
            SCOPED_TRACE(std::string(name) + ", " + f.name);
            AutomaticWindow w(f.removal);
            w.window->resize(1024, 720);
            w.settle();
            const QRect logBefore = w.window->downloadPage->rtbLog->geometry();
            EXPECT_TRUE(notice(w).isHidden());
            f.spoil(w);
            ASSERT_TRUE(runEnds(w));
            ASSERT_TRUE(w.statusTexts().contains(failedText()));

            const QString told = (QStringList{runFailed(language, SerialA)} + f.told()).join('\n');
            ASSERT_TRUE(notice(w).isVisible());
            EXPECT_EQ(shownText(notice(w)), told);
            EXPECT_EQ(notice(w).palette().color(QPalette::WindowText),
                      rt::ColorFromRgbLong(ColorStatusFailed));
            expectRoomAboveTheLog(w, logBefore);

            // Another instrument's run writes its lines below; the notice stays as it was.
            ASSERT_TRUE(nextRunCompletes(w, FakeQM73::Another()));
            EXPECT_TRUE(notice(w).isVisible());
            EXPECT_EQ(shownText(notice(w)), told);
            expectRoomAboveTheLog(w, logBefore);

            QTest::mouseClick(&notice(w), Qt::LeftButton);
            w.settle();
            EXPECT_TRUE(notice(w).isHidden());
            EXPECT_EQ(w.window->downloadPage->rtbLog->geometry(), logBefore);
        }
    }
}

// A later failure takes the notice's place and counts the earlier ones not yet dismissed; once
// dismissed, the count starts again.
TEST(RunFailureNotice, TheLatestFailureIsShownWithHowManyCameBefore) {
    const auto refused = [] {
        FakeQM73 f = FakeQM73::Typical();
        f.refusedWrites << "XC";
        return f;
    };
    AutomaticWindow w(true, refused());
    const QString removalFailed = platform::LoadResText(5435).trimmed();
    const StringTable::Language english = StringTable::Language::English;
    ASSERT_TRUE(w.runOnce());

    FakeQM73 b = FakeQM73::Another();
    b.refusedWrites << "XC";
    ASSERT_TRUE(nextRunEnds(w, b));
    EXPECT_EQ(shownText(notice(w)),
              QStringList({runFailed(english, SerialB), removalFailed, earlierFailures(english, 1)})
                  .join('\n'));
    EXPECT_EQ(notice(w).failedRuns(), 2);

    QTest::mouseClick(&notice(w), Qt::LeftButton);
    EXPECT_TRUE(notice(w).isHidden());
    EXPECT_EQ(notice(w).failedRuns(), 0);

    ASSERT_TRUE(nextRunEnds(w, refused()));
    EXPECT_TRUE(notice(w).isVisible());
    EXPECT_EQ(shownText(notice(w)),
              QStringList({runFailed(english, SerialA), removalFailed}).join('\n'));
}

// What the notice names of a run: the reasons it ended with, else its first failure as the
// status log told it, the red line with the red lines right after it.
TEST(RunFailure, TheEndReasonsElseTheFirstFailureTheRunTold) {
    const int32_t green = ColorStatusProgress, red = ColorStatusFailed;
    const struct {
        const char* name;
        QStringList endReasons;
        Lines run;
        QStringList failure;
    } cases[] = {
        {"nothing told", {}, {{"a", green}, {"b", green}}, {}},
        {"the end's reasons first", {"lost"}, {{"failed", red}, {"why", red}}, {"lost"}},
        {"a failure with its reason, up to its empty line",
         {},
         {{"a", green}, {"failed", red}, {"why", red}, {"", red}, {"later", red}},
         {"failed", "why"}},
        {"up to a line of another colour",
         {},
         {{"canceled", red}, {"power off", green}, {"failed", red}},
         {"canceled"}},
        {"empty red lines before it are no failure",
         {},
         {{"", red}, {"a", green}, {"failed", red}},
         {"failed"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(download::RunFailure(c.endReasons, c.run), c.failure);
    }
}

// The notice takes its room from the top of the log, at most half of it; the log's bottom and
// everything below and beside it stay where they are.
TEST(RunFailureNotice, TakesItsRoomFromTheTopOfTheLog) {
    const auto laidOut = [](double noticeHeight) {
        shell::LayoutModel m;
        for (int i = 0; i < 6; ++i)
            m.setVisible("fraMenu", i, i == 0);
        m.rect("fraDown", 0).height = 612;
        m.rect("lblTitle", 0) = {0, 0, 900, 225};
        m.rect("lblRunFailed") = {1, 2, 3, 4};
        shell::LayoutInput in;
        in.innerWidth = 12500;
        in.innerHeight = 8400;
        in.outerWidth = 12620;
        in.outerHeight = 9000;
        in.runFailedHeight = [noticeHeight](double) { return noticeHeight; };
        shell::FormResizeLayout(in, m);
        return m;
    };
    const shell::LayoutModel hidden = laidOut(0);
    const platform::TwipsRect log = hidden.rect("rtbLog");
    const struct {
        const char* name;
        double asked, given;
    } cases[] = {{"as high as it asks", 900, 900}, {"at most half the log", 1e6, log.height / 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const shell::LayoutModel m = laidOut(c.asked);
        const platform::TwipsRect n = m.rect("lblRunFailed");
        EXPECT_EQ(n.left, log.left);
        EXPECT_EQ(n.top, log.top);
        EXPECT_EQ(n.width, log.width);
        EXPECT_DOUBLE_EQ(n.height, c.given);
        const platform::TwipsRect shrunk = m.rect("rtbLog");
        EXPECT_DOUBLE_EQ(shrunk.top, n.top + n.height + 60);
        EXPECT_DOUBLE_EQ(shrunk.top + shrunk.height, log.top + log.height);
        for (const auto& [key, rect] : hidden.rects()) {
            if (key.name == "rtbLog" || key.name == "lblRunFailed") continue;
            const platform::TwipsRect same = m.rect(key.name, key.index);
            EXPECT_TRUE(same.left == rect.left && same.top == rect.top &&
                        same.width == rect.width && same.height == rect.height)
                << key.text().toStdString();
        }
    }
    // Hidden, it is not placed.
    const platform::TwipsRect untouched = hidden.rect("lblRunFailed");
    EXPECT_EQ(untouched.left, 1);
    EXPECT_EQ(untouched.height, 4);
}

TEST(RunFailureNotice, PicturesOfTheDownloadPageWithTheNotice) {
    for (const auto& [language, suffix] : {std::pair{StringTable::Language::English, "en"},
                                           std::pair{StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        AutomaticWindow w(false);
        w.window->resize(1024, 720);
        w.settle();
        const QRect logBefore = w.window->downloadPage->rtbLog->geometry();
        failures()[2].spoil(w);
        ASSERT_TRUE(runEnds(w));
        ASSERT_TRUE(nextRunCompletes(w, FakeQM73::Another()));
        ASSERT_TRUE(notice(w).isVisible());
        expectRoomAboveTheLog(w, logBefore);
        testsupport::savePicture(*w.window, QStringLiteral("frmMain-run-failed-notice-") + suffix);
    }
}
