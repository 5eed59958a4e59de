#include "mainwindow/settings/CalibrationView.h"

#include <QScopeGuard>

#include "core/GasCommon.h"
#include "core/ModMain.h"
#include "link/Frame.h"
#include "link/InstrumentTarget.h"
#include "mainwindow/common/StatusLog.h"
#include "mainwindow/common/WidgetLock.h"
#include "mainwindow/download/DownloadCommands.h"

namespace settings {

namespace {

enum Text : int {
    TextNoSensors = 5345,
    TextNoSpan = 5346,
    TextComplete = 5354,
    TextAdjustment = 5355,
    TextCalibrationFail = 5413,
    TextSpanStarted = 5515,
    TextZeroFailed = 5516,
    TextGasFailed = 5917,
    TextFailedNextStep = 5918,
    // The buttons' captions, which name the adjustments.
    TextZeroCommand = 5218,
    TextSpanCommand = 5219,
};

constexpr int16_t Gas = 3;
constexpr int32_t ActivityZero = 3, ActivitySpan = 4;
constexpr int SettingsFrame = 1, CalibrationFrame = 2;

QString res(int id, std::initializer_list<rt::Variant> arguments = {}) {
    return platform::LoadResText(id, arguments);
}

}  // namespace

CalibrationView::CalibrationView(CalibrationWiring wiring)
    : w_(std::move(wiring)),
      notCarriedOut_(
          w_.dialogs,
          [this](const QString& text, int32_t color) { w_.host.AppendStatusLog(text, color); },
          w_.fields.ToldConnection) {}

void CalibrationView::Open() {
    SetPage& p = w_.page;
    w_.settings.SetupCalibrationGrid();
    // No reading will come of an instrument that is gone: the view says so from the start.
    if (!w_.logs.shown.connectedAs(w_.link.Identity())) w_.settings.ShowLiveReading();
    p.fraOption[SettingsFrame]->hide();
    p.fraOption[CalibrationFrame]->show();
    // The settings' buttons go with the settings (closing shows them again).
    for (QWidget* button : p.cmdOption) {
        button->setEnabled(false);
        button->hide();
    }
    for (QWidget* button : w_.cmdInst)
        button->setEnabled(false);
    w_.host.Form_Resize();
    w_.fields.CalibrationViewOpen = true;
    w_.link.setRunDensty(true);
}

void CalibrationView::cmdCal_Click(int index) {
    switch (index) {
        case 0:
            zero();
            break;
        case 1:
            span();
            break;
        case 2:
            close();
            break;
        default:
            break;
    }
}

CalibrationView::Outcome CalibrationView::results(bool span) const {
    const core::clsInstrument& inst = w_.logs.instrument();
    Outcome outcome;
    for (int gas = 0; gas <= 3; ++gas) {
        if (span ? !SpanSelect[static_cast<size_t>(gas)] : !inst.GasEnabled(gas)) continue;
        const bool ok = span ? w_.link.SpanStatus(gas) : w_.link.ZeroStatus(gas);
        if (ok) {
            outcome.text += inst.GasName(gas) + QStringLiteral("  ") + res(TextComplete);
        } else {
            outcome.text += res(
                TextGasFailed,
                {inst.GasName(gas),
                 core::ValueText(w_.liveReadings[static_cast<size_t>(gas)], inst.GasPoint(gas))});
            outcome.failed = true;
        }
        outcome.text += QStringLiteral("\r\n");
    }
    return outcome;
}

void CalibrationView::tell(const Outcome& outcome) {
    // A gas that failed is a warning, with what the user can do about it last.
    if (!outcome.failed) {
        w_.dialogs.message(outcome.text, res(TextAdjustment), platform::MsgIcon::Information);
        return;
    }
    w_.dialogs.message(outcome.text + QStringLiteral("\r\n") + res(TextFailedNextStep),
                       res(TextAdjustment), platform::MsgIcon::Exclamation);
}

void CalibrationView::endRun() {
    for (QWidget* button : w_.page.cmdCal)
        button->setEnabled(true);
    w_.progress.Unload();
    CalibrationBusy = false;
    w_.link.setRunDensty(true);
    download::ActivityCode = 0;
}

void CalibrationView::beginRun(int32_t activity) {
    CalibrationBusy = true;
    for (QWidget* button : w_.page.cmdCal)
        button->setEnabled(false);
    download::ActivityCode = activity;
    // Loading for an adjustment shows its text already.
    w_.progress.Load(activity);
    w_.progress.Show(activity);
    w_.link.setRunDensty(false);
}

comm::InstrumentIdentity CalibrationView::meant() const {
    return w_.logs.shown.identity();
}

void CalibrationView::zero() {
    // Meant for the instrument whose settings the page shows.
    comm::InstrumentTarget target(w_.link, meant(), comm::InstrumentTarget::Meant::Shown);
    if (!notCarriedOut_.reaches(target, TextZeroCommand)) return;
    const mainwindow::BusyScope running(w_.busy, platform::UserInput::Allowed);
    const auto done = qScopeGuard([this] { endRun(); });
    // The page's other buttons wait for the adjustment, as the menu does.
    const mainwindow::WidgetLock others(w_.page.cmdOptionDisp);
    beginRun(ActivityZero);
    const bool ok = w_.link.ZeroCal(QStringLiteral("1111"));
    w_.progress.Unload();
    if (!ok && notCarriedOut_.toldIfRefused(target, TextZeroCommand)) return;
    if (!ok) {
        w_.host.AppendStatusLog(res(TextCalibrationFail), download::ColorStatusFailed);
        w_.link.AddLog(res(TextZeroFailed, {comm::NowText()}));
        return;
    }
    tell(results(false));
}

QString CalibrationView::SpanArgument() const {
    const core::clsInstrument& inst = w_.logs.instrument();
    QString flags, values;
    for (int gas = 0; gas <= 3; ++gas) {
        const bool on = SpanSelect[static_cast<size_t>(gas)];
        flags += on ? QLatin1Char('1') : QLatin1Char('0');
        values +=
            QLatin1Char(',') + (on ? core::RawCountText(inst.AutoCalib(gas), inst.GasPoint(gas))
                                   : QStringLiteral("*****"));
    }
    return flags + values;
}

void CalibrationView::span() {
    platform::FlexGrid& cal = *w_.page.vfgCal;
    // A pending edit of the span value is validated and stored first.
    cal.setCol(1);
    cal.setRow(1);
    core::clsInstrument& inst = w_.logs.instrument();
    SpanSelect[Gas] = inst.GasEnabled(Gas);
    const QString argument = SpanArgument();
    if (argument.startsWith(QLatin1String("0000"))) {
        w_.dialogs.message(res(TextNoSensors), res(TextNoSpan), platform::MsgIcon::Critical);
        download::ActivityCode = 0;
        return;
    }
    // Meant for the instrument whose settings (the span values among them) the page shows.
    comm::InstrumentTarget target(w_.link, meant(), comm::InstrumentTarget::Meant::Shown);
    if (!notCarriedOut_.reaches(target, TextSpanCommand)) return;
    const mainwindow::BusyScope running(w_.busy, platform::UserInput::Allowed);
    const auto done = qScopeGuard([this] { endRun(); });
    const mainwindow::WidgetLock others(w_.page.cmdOptionDisp);
    beginRun(ActivitySpan);
    w_.link.AddLog(res(TextSpanStarted, {comm::NowText()}));
    const bool ok = w_.link.SpanCal(argument);
    if (!ok && target.refused()) {
        // Not the page's instrument: nothing was adjusted, and its calibration is not read.
        w_.progress.Unload();
        notCarriedOut_.toldIfRefused(target, TextSpanCommand);
        return;
    }
    const Outcome outcome = ok ? results(true) : Outcome{};
    if (!ok) w_.host.AppendStatusLog(res(TextCalibrationFail), download::ColorStatusFailed);
    // The instrument's calibration now, stored whatever the adjustment gave.
    readBack(inst);
    for (QWidget* button : w_.page.cmdCal)
        button->setEnabled(true);
    w_.progress.Unload();
    if (ok) tell(outcome);
    // The calibration read back came from another instrument: told, and neither stored nor
    // shown.
    notCarriedOut_.toldIfRefused(target, TextSpanCommand);
}

void CalibrationView::readBack(core::clsInstrument& inst) {
    // Read into a copy first: the page shows the instrument's calibration only once the
    // instrument meant has answered after it.
    core::clsInstrument latest = inst;
    core::clsInstrument* bound = w_.link.Instrument();
    const auto rebound = qScopeGuard([this, bound] { w_.link.setInstrument(bound); });
    if (!w_.link.GetLatestHistory(latest) || !w_.link.ConfirmIdentity()) return;
    w_.link.setInstrument(bound);
    // Only the calibration read is taken: a span value typed while it was read stays.
    for (int gas = 0; gas < core::clsInstrument::GasCount; ++gas) {
        inst.setCalibDate(gas, latest.CalibDate(gas));
        inst.setCalibBefore(gas, latest.CalibBefore(gas));
        inst.setCalibAfter(gas, latest.CalibAfter(gas));
    }
    inst.HistoryUpdate();
    records::clsHistorys& history = w_.logs.history;
    history.setInstruments(&inst);
    // A history that was not read whole, or not from the instrument meant, is not stored.
    const bool whole = w_.link.GetHistory(history);
    if (!whole || !w_.link.ConfirmIdentity()) {
        history.Clear();
        return;
    }
    for (int i = 1; i <= history.Count(); ++i) {
        records::clsHistory* record = history.Item(i);
        record->setInstrument(&inst);
        record->HistoryUpdate();
    }
}

void CalibrationView::close() {
    SetPage& p = w_.page;
    w_.link.setRunDensty(false);
    p.fraOption[SettingsFrame]->show();
    for (QWidget* button : p.cmdOption)
        button->show();
    // "Default Set" belongs to "-R", as on the Set page.
    p.cmdOption[3]->setVisible(core::SwitchR);
    // The writes as the link has them: an instrument lost while the view was open leaves them
    // off.
    p.cmdOption[2]->setEnabled(true);
    download::EnableSetPageWrites(p.cmdOption, w_.link.Connected());
    for (QWidget* button : w_.cmdInst)
        button->setEnabled(true);
    w_.fields.CalibrationViewOpen = false;
    p.fraOption[CalibrationFrame]->hide();
    w_.host.Form_Resize();
}

}  // namespace settings
