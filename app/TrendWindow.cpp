#include "app/TrendWindow.h"

#include "core/ModMain.h"
#include "mainwindow/shell/Captions.h"

namespace app {

namespace {

// The window's handlers run as the main window's user's actions, each named by the caption of
// its control.
std::function<void(const QWidget*, const std::function<void()>&)> ActedAs(
    shell::UserActions& actions) {
    return [&actions](const QWidget* namedBy, const std::function<void()>& handler) {
        actions.run(handler, shell::CaptionOf(namedBy), namedBy);
    };
}

}  // namespace

bool MainWindowTrendView::summaryVisible() const {
    return !main_.dataPage->vfgSummary->isHidden();
}

bool MainWindowTrendView::optBrowse(int index) const {
    return main_.dataPage->optBrowse[index]->isChecked();
}

bool MainWindowTrendView::chkBrowse(int index) const {
    return main_.dataPage->chkBrowse[index]->isChecked();
}

QPixmap MainWindowTrendView::picture(const QString& name) const {
    const dataview::DataViewPage& page = *main_.dataPage;
    QLabel* label = name == QLatin1String("IntervalG")   ? page.IntervalG
                    : name == QLatin1String("AlarmG")    ? page.AlarmG
                    : name == QLatin1String("Interval0") ? page.Interval0
                                                         : page.Alarm0;
    return label->pixmap();
}

QString MainWindowTrendView::gasName(int gas) const {
    const core::clsInstrument& connected = main_.instrument();
    return connected.CommFlags() != 0 ? connected.GasName(gas)
                                      : core::DefaultInstrument.GasName(gas);
}

AlarmTrendWindow::AlarmTrendWindow(shell::FrmMain& main, platform::Dialogs& dialogs,
                                   mainwindow::PrintForms printForms)
    : view(main), form(view, {dialogs, std::move(printForms), ActedAs(main.actions())}, &main) {
    main.dataView->trendWindow = this;
    // Its view options, boxes, zoom list and buttons start work: none starts while a command
    // runs from the window (its print, its export), which the window's own line tells.
    platform::InputGate& gate = main.gate();
    for (QWidget* control : std::initializer_list<QWidget*>{form.chkEvent, form.cmbBrowse})
        gate.guard(control);
    for (QWidget* control : form.optBrowse)
        gate.guard(control);
    for (QWidget* control : form.chkBrowse)
        gate.guard(control);
    for (QWidget* control : form.cmdBrowse)
        gate.guard(control);
    main.refusal().tellIn(&form, [this](const QString& line) { form.showRefusal(line); });
}

}  // namespace app
