#include "mainwindow/shell/WorkingShown.h"

#include <QApplication>
#include <QWidget>

#include "platform/StringTable.h"
#include "platform/Waiting.h"

namespace shell {

namespace {

enum Text : int {
    TextWorking = 5849,
};

}  // namespace

WorkingShown::WorkingShown(QWidget& window) : window_(window) {
    platform::setLongWaitObserver([this](bool begins) {
        if (begins)
            begin(TextWorking);
        else
            end();
    });
}

WorkingShown::~WorkingShown() {
    platform::setLongWaitObserver({});
    // A window that goes while it shows that it works takes its wait cursor with it: the wait
    // that goes on tells it nothing more, so nothing else would put the cursor back.
    for (; depth_ > 0; --depth_)
        QApplication::restoreOverrideCursor();
}

void WorkingShown::begin(int textId) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The outermost names what the window does; what is nested in it waits as a part of it.
    if (depth_++ > 0) return;
    title_ = window_.windowTitle();
    window_.setWindowTitle(platform::LoadResText(textId, {title_}));
}

void WorkingShown::end() {
    QApplication::restoreOverrideCursor();
    if (--depth_ == 0) window_.setWindowTitle(title_);
}

WorkingShown::Told::Told(WorkingShown& shown, int textId) : shown_(shown) {
    shown_.begin(textId);
}

WorkingShown::Told::~Told() {
    shown_.end();
}

}  // namespace shell
