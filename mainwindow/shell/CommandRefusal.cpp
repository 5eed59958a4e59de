#include "mainwindow/shell/CommandRefusal.h"

#include <QApplication>

#include "core/ModMain.h"
#include "mainwindow/shell/Captions.h"
#include "mainwindow/shell/FrmMain.h"

namespace shell {

namespace {

enum Text : int {
    TextNamedRuns = 5785,
    TextAnotherRuns = 5786,
};

// The activity of the automatic run (download::ActivityCode).
constexpr int32_t ActivityAutomaticRun = 6;

}  // namespace

UserActions::Events RefusalEvents(FrmMain& window) {
    return {[&window](const QString& running) {
                QApplication::beep();
                window.downloadPage->statusLog().append(
                    running.isEmpty() ? platform::LoadResText(TextAnotherRuns)
                                      : platform::LoadResText(TextNamedRuns, {running}),
                    download::ColorStatusFailed);
            },
            [&window] {
                // The one command that is no action of the user's.
                if (download::ActivityCode != ActivityAutomaticRun) return QString();
                return CaptionOf(window.downloadPage->chkAutoLoad[0]);
            }};
}

}  // namespace shell
