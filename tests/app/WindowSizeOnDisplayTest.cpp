// The window keeps the size its user left it at on a real display, under a window manager that
// frames it (a title bar and borders, which come after the window shows) as without one: the
// size written at the close is the size read at the next start, the window shows at that outer
// size, and the start that sizes it to the screen (execute count 1) gives it 80 % of the
// screen's width and 60 % of its height, frame included. The program runs start after start on
// one program folder (window_starts, WindowStarts.cpp) on a display server of the test's own
// (DisplayServer), its user closing some starts at once and the others once the window stands
// still.
#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <string>
#include <vector>

#include "tests/support/DisplayServer.h"

namespace {

// A screen whose 80 % and 60 % exceed the window's least outer size (776 x 550 pixels).
const QSize Screen(1600, 1000);
constexpr int SeriesMs = 150000;  // ten starts on a loaded two-core machine, with room

struct Start {
    int status = -1;
    QString read, written;  // the settings file's Size Values, by commas
    QSize frame, outer;     // pixels, as the window stood when it was closed
    bool settled = false;
};

std::string text(const QSize& size) {
    return std::to_string(size.width()) + "x" + std::to_string(size.height());
}

// The outer size (pixels) that Size Values "state,width,height" (twips) asks for.
std::string pixelsOf(const QString& sizeValues) {
    const QStringList v = sizeValues.split(QLatin1Char(','));
    return v.size() == 3 ? text({qRound(v[1].toDouble() / 15), qRound(v[2].toDouble() / 15)})
                         : std::string();
}

struct Series {
    const char* name;
    bool windowManager;
    // One letter a start: "s" closed once the window stands still, "a" at once.
    const char* closes;
    // What the program folder's settings file holds first (execute count, width and height in
    // twips); none: the program's first start ever, the second then sizing the window to the
    // screen.
    QStringList settings;
};

void PrintTo(const Series& series, std::ostream* out) {
    *out << series.name;
}

class WindowSizeOnDisplay : public ::testing::TestWithParam<Series> {
  protected:
    void SetUp() override {
        if (display_.missing()) {
            GTEST_SKIP() << "No display server of the test's own: " << display_.whyMissing();
        }
        ASSERT_TRUE(display_.running()) << display_.why();
        if (GetParam().windowManager) {
            ASSERT_TRUE(display_.startWindowManager()) << display_.why();
        }
    }

    std::vector<Start> run() {
        QProcess starts;
        starts.setProcessEnvironment(display_.environment());
        starts.setProcessChannelMode(QProcess::MergedChannels);
        testsupport::DisplayServer::endsWithTheTest(starts);
        starts.start(QStringLiteral(QM73_WINDOW_STARTS),
                     QStringList{QString::fromLatin1(GetParam().closes)} + GetParam().settings);
        const bool ended = starts.waitForFinished(SeriesMs);
        if (!ended) {
            starts.kill();
            starts.waitForFinished(5000);
        }
        const QString output = QString::fromUtf8(starts.readAll());
        EXPECT_TRUE(ended) << "the starts did not end in time:\n" << output.toStdString();
        EXPECT_EQ(starts.exitCode(), 0) << output.toStdString();
        static const QRegularExpression line(QStringLiteral(
            "^start \\d+ status=(-?\\d+) read=(\\S*) written=(\\S*) frame=(\\d+)x(\\d+) "
            "outer=(\\d+)x(\\d+) settled=([01])$"));
        std::vector<Start> found;
        for (const QString& text : output.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = line.match(text);
            if (!m.hasMatch()) continue;
            found.push_back({m.captured(1).toInt(), m.captured(2), m.captured(3),
                             QSize(m.captured(4).toInt(), m.captured(5).toInt()),
                             QSize(m.captured(6).toInt(), m.captured(7).toInt()),
                             m.captured(8) == QLatin1String("1")});
        }
        EXPECT_EQ(found.size(), qstrlen(GetParam().closes)) << output.toStdString();
        return found;
    }

    testsupport::DisplayServer display_{Screen};
};

TEST_P(WindowSizeOnDisplay, TheSizeWrittenAtTheCloseIsTheSizeReadAtTheNextStart) {
    const Series& series = GetParam();
    const std::vector<Start> starts = run();
    // The start sized to the screen, on a first start ever; from the one after it on, nothing
    // changes the size.
    const bool firstEver = series.settings.isEmpty();
    const size_t unchangedFrom = firstEver ? 2 : 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        const Start& s = starts[i];
        SCOPED_TRACE(testing::Message() << "start " << i << " read " << s.read.toStdString()
                                        << " wrote " << s.written.toStdString() << ", outer "
                                        << text(s.outer) << " with a frame of " << text(s.frame));
        EXPECT_EQ(s.status, 0);
        const bool closedStill = series.closes[i] == 's';
        if (closedStill) {
            EXPECT_TRUE(s.settled);
            // The window manager framed the window with its title bar; without one, no frame.
            if (series.windowManager) {
                EXPECT_GT(s.frame.height(), 10);
            } else {
                EXPECT_EQ(text(s.frame), "0x0");
            }
        }
        if (firstEver && i == 1) {
            const QSize screenSized(Screen.width() * 8 / 10, Screen.height() * 6 / 10);
            EXPECT_EQ(s.written, QStringLiteral("0,%1,%2")
                                     .arg(screenSized.width() * 15)
                                     .arg(screenSized.height() * 15));
            EXPECT_EQ(text(s.outer), text(screenSized));
        }
        if (i < unchangedFrom) continue;
        EXPECT_EQ(s.written, s.read);
        if (closedStill) {
            EXPECT_EQ(text(s.outer), pixelsOf(s.read));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Series, WindowSizeOnDisplay,
    ::testing::Values(Series{"FirstStartsUnderAWindowManager", true, "ssasasasas", {}},
                      Series{"FirstStartsWithoutAWindowManager", false, "ssasasasas", {}},
                      // Left at its least outer size: the frame's room comes off a window that was
                      // at its least size before it was framed.
                      Series{"LeastSizeUnderAWindowManager", true, "sas", {"5", "11640", "8250"}}),
    [](const ::testing::TestParamInfo<Series>& info) { return std::string(info.param.name); });

}  // namespace
