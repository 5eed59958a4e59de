// A refused command told once, on the page the user looks at.
#include "mainwindow/shell/CommandRefusal.h"

#include <QPalette>
#include <QStatusBar>
#include <algorithm>

#include "core/ModMain.h"
#include "mainwindow/common/MenuPages.h"
#include "mainwindow/shell/Captions.h"
#include "mainwindow/shell/FrmMain.h"
#include "mainwindow/shell/UserActions.h"
#include "runtime/Color.h"

namespace shell {

namespace {

enum Text : int {
    TextNamedRuns = 5785,
    TextAnotherRuns = 5786,
    // The same, short enough for the status bar's one line at the window's least width.
    TextNamedRunsShort = 5800,
    TextAnotherRunsShort = 5801,
};

// The activity of the automatic run (download::ActivityCode).
constexpr int32_t ActivityAutomaticRun = 6;

}  // namespace

CommandRefusal::CommandRefusal(FrmMain& window, const UserActions& actions)
    : window_(window), actions_(actions) {
    // The line is the window's from the start, so that the pages keep their room whether it
    // shows a refusal or not.
    QStatusBar* bar = window_.statusBar();
    bar->setSizeGripEnabled(false);
    // Red, as a refusal is in the status log.
    QPalette palette = bar->palette();
    palette.setColor(QPalette::WindowText, rt::ColorFromRgbLong(download::ColorStatusFailed));
    bar->setPalette(palette);
}

QString CommandRefusal::running(const QWidget* control) const {
    const QString named = actions_.running(control);
    if (!named.isEmpty()) return named;
    // The one command that is no action of the user's.
    if (download::ActivityCode != ActivityAutomaticRun) return {};
    return CaptionOf(window_.downloadPage->chkAutoLoad[0]);
}

void CommandRefusal::tell(const QWidget* control) {
    const QString name = running(control);
    const QString line = name.isEmpty() ? platform::LoadResText(TextAnotherRunsShort)
                                        : platform::LoadResText(TextNamedRunsShort, {name});
    const QWidget* in = control ? control->window() : nullptr;
    const auto own = std::find_if(ownWindows_.begin(), ownWindows_.end(),
                                  [in](const OwnWindow& o) { return in && o.window == in; });
    if (own != ownWindows_.end()) {
        own->show(line);
    } else if (!window_.fraMenu[mainwindow::Page::Download]->isHidden()) {
        clear();
        window_.downloadPage->statusLog().append(name.isEmpty()
                                                     ? platform::LoadResText(TextAnotherRuns)
                                                     : platform::LoadResText(TextNamedRuns, {name}),
                                                 download::ColorStatusFailed);
    } else {
        window_.statusBar()->showMessage(line);
    }
    if (bell) bell();
}

void CommandRefusal::clear() {
    window_.statusBar()->clearMessage();
    for (const OwnWindow& own : ownWindows_)
        if (own.window) own.show({});
}

void CommandRefusal::tellIn(QWidget* window, std::function<void(const QString& line)> show) {
    std::erase_if(ownWindows_, [](const OwnWindow& o) { return !o.window; });
    ownWindows_.push_back({window, std::move(show)});
}

QString CommandRefusal::shown() const {
    return window_.statusBar()->currentMessage();
}

}  // namespace shell
