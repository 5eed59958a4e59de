#pragma once

// A display server of the test's own (Xvfb) on a display no other server holds, with one screen
// of the size asked, and on it, when asked, a window manager that frames the windows it manages
// with a title bar and borders (openbox, its settings the system's defaults). Both go when it
// goes, and with the test program when that ends without its destructors. Every wait for them
// is bounded.

#include <sys/prctl.h>

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <string>

namespace testsupport {

class DisplayServer {
  public:
    static constexpr int StartMs = 10000;  // a start on a loaded two-core machine

    explicit DisplayServer(QSize screen) {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        windowManager_ = QStandardPaths::findExecutable(QStringLiteral("openbox"));
        if (xvfb.isEmpty() || windowManager_.isEmpty()) {
            missing_ =
                "the display server (Xvfb) or the window manager (openbox) is not installed "
                "(tools/install-deps.sh test installs them)";
            return;
        }
        if (!home_.isValid()) {
            why_ = "no temporary folder";
            return;
        }
        // The server tells the display it took on its output once it takes connections.
        start(server_, xvfb,
              {"-displayfd", "1", "-screen", "0",
               QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), "-dpi", "96",
               "-nolisten", "tcp"},
              QProcessEnvironment::systemEnvironment());
        const QByteArray number =
            lineFrom(server_, [](const QByteArray& line) { return line.endsWith('\n'); });
        bool isNumber = false;
        number.trimmed().toUInt(&isNumber);
        if (!isNumber) {
            why_ =
                "Xvfb did not start: " + server_.readAllStandardError().right(2000).toStdString();
            return;
        }
        display_ = ":" + QString::fromLatin1(number.trimmed());
    }

    ~DisplayServer() {
        stopWindowManager();
        end(server_);
    }
    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;

    // Whether the server or the window manager is not installed, and why not.
    bool missing() const { return !missing_.empty(); }
    const std::string& whyMissing() const { return missing_; }
    // Whether the server runs; why not.
    bool running() const { return !display_.isEmpty(); }
    const std::string& why() const { return why_; }

    // What a program that shows its windows on this server through Qt's X11 platform needs.
    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), display_);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        environment.remove(QStringLiteral("XAUTHORITY"));
        return environment;
    }

    // Starts the window manager and waits until it manages the screen: it runs its start
    // command only then, which tells it on its output. Whether it does.
    bool startWindowManager() {
        QProcessEnvironment environment = this->environment();
        // Its settings are the system's, not the user's; nothing it keeps goes to the home.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            environment.insert(QString::fromLatin1(name), home_.path());
        manager_.setProcessChannelMode(QProcess::MergedChannels);
        start(manager_, windowManager_,
              {"--sm-disable", "--startup", QStringLiteral("echo ") + QLatin1String(Ready)},
              environment);
        const QByteArray line =
            lineFrom(manager_, [](const QByteArray& text) { return text.contains(Ready); });
        if (line.contains(Ready)) return true;
        why_ = "openbox did not start: " + manager_.readAll().right(2000).toStdString();
        end(manager_);
        return false;
    }

    void stopWindowManager() { end(manager_); }

    // A process that goes with the test program, however that ends.
    static void endsWithTheTest(QProcess& process) {
        process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
    }

  private:
    static constexpr const char* Ready = "qm73-window-manager-ready";

    static void start(QProcess& process, const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& environment) {
        process.setProcessEnvironment(environment);
        endsWithTheTest(process);
        process.start(program, arguments);
    }

    // The first line of the process's output that `wanted` takes, or what came before it ended
    // or the time ran out.
    template <typename Wanted>
    static QByteArray lineFrom(QProcess& process, Wanted wanted) {
        const QDeadlineTimer deadline(StartMs);
        if (!process.waitForStarted(StartMs)) return {};
        QByteArray line;
        while (!deadline.hasExpired()) {
            while (process.canReadLine()) {
                line = process.readLine();
                if (wanted(line)) return line;
            }
            if (process.state() != QProcess::Running) break;
            process.waitForReadyRead(
                static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        }
        return line;
    }

    static void end(QProcess& process) {
        if (process.state() == QProcess::NotRunning) return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QTemporaryDir home_;
    QString windowManager_;
    QProcess server_, manager_;
    QString display_;
    std::string missing_, why_;
};

}  // namespace testsupport
