// The program started again and again on one program folder, its window shown on the display
// its environment names, each start closed as its user would close it without sizing the
// window: at once, or once the window stands still. What each start read and wrote of the
// window's size, and what the window showed, goes to the output, one line a start, for the test
// that runs this on a display server of its own (WindowSizeOnDisplayTest.cpp):
//   start <n> status=<s> read=<Size Values> written=<Size Values> frame=<w>x<h>
//   outer=<w>x<h> settled=<0|1>
// the Size Values' numbers by commas ("" when the file has none), the frame and the outer size
// in pixels as the window stood when it was closed (outer 0x0 for a window closed at once).
//
//   window_starts CLOSES [EXECUTE_COUNT WIDTH HEIGHT]
// CLOSES: a letter a start, "s" closes it once the window stands still, "a" at once. With the
// three numbers the program folder begins with a settings file that holds them (width and
// height in twips); else it begins empty.
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>
#include <cstdio>
#include <memory>

#include "platform/StringTable.h"
#include "tests/support/Files.h"
#include "tests/support/ProgramRun.h"

namespace {

constexpr int StillMs = 400;     // how long the window stands still before the user closes it
constexpr int SettleMs = 10000;  // how long the user waits at most for that

QString sizeValues(const QString& settings) {
    static const QRegularExpression line(QStringLiteral("\r\nSize Values\t([^\r]*)\r\n"));
    return line.match(QString::fromUtf8(testsupport::readFile(settings)))
        .captured(1)
        .replace(QLatin1Char('\t'), QLatin1Char(','));
}

// The frame the window system draws around the window now, as wide and as high as it is.
QSize frameOf(shell::FrmMain& window) {
    const QMargins m = window.windowHandle()->frameMargins();
    return {m.left() + m.right(), m.top() + m.bottom()};
}

// What the window shows: exposed or not, its place and size, its frame.
QString shownState(shell::FrmMain& window) {
    const QRect inside = window.QWidget::geometry();
    const QSize frame = frameOf(window);
    return QStringLiteral("%1 %2,%3 %4x%5 %6x%7")
        .arg(window.windowHandle()->isExposed())
        .arg(inside.x())
        .arg(inside.y())
        .arg(inside.width())
        .arg(inside.height())
        .arg(frame.width())
        .arg(frame.height());
}

struct Closed {
    QSize frame{0, 0}, outer{0, 0};
    bool settled = false;
};

// Closes the window once it has been exposed and stood still StillMs, or SettleMs after it
// showed, whichever comes first.
void closeWhenStill(testsupport::ProgramRun& program, shell::FrmMain& window, Closed& closed) {
    auto look = std::make_shared<QTimer>();
    auto last = std::make_shared<QString>();
    auto still = std::make_shared<QDeadlineTimer>(StillMs);
    const QDeadlineTimer limit(SettleMs);
    QObject::connect(look.get(), &QTimer::timeout, &window,
                     [&program, &window, &closed, look, last, still, limit] {
                         const QString now = shownState(window);
                         if (now != *last) {
                             *last = now;
                             *still = QDeadlineTimer(StillMs);
                         }
                         closed.settled = window.windowHandle()->isExposed() && still->hasExpired();
                         if (!closed.settled && !limit.hasExpired()) return;
                         look->stop();
                         closed.frame = frameOf(window);
                         closed.outer = window.size() + closed.frame;
                         program.rig.dialogs.answers = {platform::MsgAnswer::Yes};
                         window.close();
                     });
    look->start(10);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    platform::StringTable::selectLanguage(platform::StringTable::Language::English);
    if (argc != 2 && argc != 5) {
        std::fprintf(stderr, "usage: %s CLOSES [EXECUTE_COUNT WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    const QString closes = QString::fromLatin1(argv[1]);
    testsupport::ProgramRun program;
    const QString settings = program.rig.folder.paths().settingsFile();
    if (argc == 5) {
        QFile file(settings);
        if (!file.open(QIODevice::WriteOnly)) return 2;
        file.write(QStringLiteral("Execute Count\t%1\r\nSize Values\t0\t%2\t%3\r\n")
                       .arg(argv[2], argv[3], argv[4])
                       .toUtf8());
    }
    for (int start = 0; start < closes.size(); ++start) {
        const QString read = sizeValues(settings);
        Closed closed;
        program.whenShown = [&](shell::FrmMain& window) {
            if (closes[start] == QLatin1Char('s')) {
                closeWhenStill(program, window, closed);
                return;
            }
            QTimer::singleShot(0, &window, [&program, &window] {
                program.rig.dialogs.answers = {platform::MsgAnswer::Yes};
                window.close();
            });
        };
        const int status = program.run();
        std::printf("start %d status=%d read=%s written=%s frame=%dx%d outer=%dx%d settled=%d\n",
                    start, status, qPrintable(read), qPrintable(sizeValues(settings)),
                    closed.frame.width(), closed.frame.height(), closed.outer.width(),
                    closed.outer.height(), closed.settled ? 1 : 0);
        std::fflush(stdout);
    }
    return 0;
}
