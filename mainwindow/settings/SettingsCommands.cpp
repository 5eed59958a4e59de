#include "mainwindow/settings/SettingsCommands.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include "core/ModMain.h"
#include "link/Frame.h"
#include "link/InstrumentTarget.h"
#include "mainwindow/common/StatusLog.h"
#include "mainwindow/common/WidgetLock.h"
#include "mainwindow/download/DownloadCommands.h"
#include "mainwindow/settings/FrmFsDialog.h"

namespace settings {

namespace {

enum Text : int {
    TextUpdateReady = 5309,
    TextUpdate = 5310,
    TextComplete = 5311,
    TextCompleteTitle = 5312,
    TextDefaultsReady = 5337,
    TextDefaults = 5338,
    TextOrder = 5361,
    TextOrderTitle = 5362,
    TextNoSensor = 5365,
    TextNoSensorTitle = 5366,
    TextNoResponse = 5409,
    TextCanceled = 5462,
    TextNothingToWrite = 5788,
    TextUploadStart = 5428,
    TextUploadDone = 5429,
    TextUploadSerial = 5535,
    TextUploadCaption = 6057,
    TextDumpRefused = 5367,
    TextDumpRefusedTitle = 5368,
    TextDumpStart = 5463,
    TextDumpFinished = 5464,
    TextDumpFinishedSerial = 5570,
    TextDumpProgress = 6018,
};

// The captions of the writes, which name them: "Update", "Date/Time Set", "Default Set".
constexpr int CommandCaption[] = {5214, 5215, 0, 5221};

// The activity of a write: its progress window offers Cancel.
constexpr int32_t ActivityWrite = 1;

QString res(int id, std::initializer_list<rt::Variant> arguments = {}) {
    return platform::LoadResText(id, arguments);
}

}  // namespace

SettingsCommands::SettingsCommands(SettingsCommandsWiring wiring)
    : w_(std::move(wiring)),
      notCarriedOut_(
          w_.dialogs,
          [this](const QString& text, int32_t color) { w_.host.AppendStatusLog(text, color); },
          w_.fields.ToldConnection) {
    optionDialog = [this](core::clsInstrument& inst) {
        ShowOptionDialog(inst, w_.page.vfgOption->window());
    };
}

bool SettingsCommands::ask(int text, int title) {
    return w_.dialogs.message(res(text), res(title), platform::MsgIcon::Question,
                              platform::MsgButtons::YesNo) == platform::MsgAnswer::Yes;
}

void SettingsCommands::cmdOption_Click(int index) {
    if (download::ActivityCode == 4 || download::ActivityCode == 7) return;
    if (index == 2) {
        w_.calibration.Open();
        return;
    }
    if (index < 0 || index > 3) return;
    core::clsInstrument& inst = w_.logs.instrument();
    // Meant for the instrument whose settings the page shows, as the user asks: refused at once
    // when that one is gone already, and again when it goes while the user is asked. Those
    // settings, read whole from it, tell it from another that gives its serial number.
    comm::InstrumentTarget target(w_.link, w_.logs.shown.identity(),
                                  comm::InstrumentTarget::Meant::Shown, &inst);
    const int command = CommandCaption[index];
    if (!notCarriedOut_.reaches(target, command)) return;
    // What the writes send: the page as it is when the user asks. The page stays open to edits
    // while they run; an edit made meanwhile is kept, marked changed, for the next Update.
    core::clsInstrument given = inst;
    switch (index) {
        case 0: {
            for (int16_t gas = 0; gas <= 3; ++gas) {
                if (!w_.settings.IsAlarmOrderValid(gas)) {
                    w_.dialogs.message(res(TextOrder), res(TextOrderTitle),
                                       platform::MsgIcon::Critical);
                    return;
                }
            }
            bool sensor = false;
            for (int gas = 0; gas <= 3; ++gas)
                sensor = sensor || given.GasEnabled(gas);
            if (!sensor) {
                w_.dialogs.message(res(TextNoSensor), res(TextNoSensorTitle),
                                   platform::MsgIcon::Exclamation);
                return;
            }
            // Nothing changed that the instrument does not hold already: nothing is asked or
            // sent, and the user is told so, not that the instrument did not answer.
            if (!w_.link.AnyToWrite(given)) {
                w_.host.AppendStatusLog(res(TextNothingToWrite), download::ColorStatusProgress);
                w_.dialogs.message(res(TextNothingToWrite), res(TextCompleteTitle),
                                   platform::MsgIcon::Information);
                return;
            }
            if (!ask(TextUpdateReady, TextUpdate)) return;
            runWrite(
                target, command,
                [this, &given, &inst] {
                    const bool ok = w_.link.SetInstrument(given, inst);
                    if (ok && core::SwitchR) w_.host.deviceUpdateLog(given);
                    return ok;
                },
                true);
            return;
        }
        case 1:
            if (!ask(TextUpdateReady, TextUpdate)) return;
            runWrite(
                target, command,
                [this, &inst] {
                    // The instrument's clock follows the computer's from now on.
                    inst.setSysDateOffset(rt::OleDate(0));
                    return w_.link.SetDateTime(rt::OleDate::now());
                },
                true);
            return;
        default:
            if (!ask(TextDefaultsReady, TextDefaults)) return;
            if (!ask(TextUpdateReady, TextUpdate)) return;
            runWrite(
                target, command,
                [this, &given, &inst] {
                    // What the instrument holds now is read back: the page shows it, and its
                    // commands stay meant for that instrument, once it is read whole from it.
                    const bool ok = w_.link.SetInitValue(given, inst) && readBack(inst);
                    w_.host.RefreshInstrumentPages();
                    return ok;
                },
                true);
            return;
    }
}

bool SettingsCommands::readBack(core::clsInstrument& inst) {
    if (!w_.logs.shown.read(w_.link, inst)) return false;
    // Asked after the read: settings another instrument gave are shown as nobody's.
    if (w_.link.ConfirmIdentity()) return true;
    w_.logs.shown.forget();
    inst.ClearDatas();
    return false;
}

void SettingsCommands::keepWritesToTheLink() {
    if (!w_.link.Connected()) download::EnableSetPageWrites(w_.page.cmdOption, false);
}

mainwindow::WidgetLock SettingsCommands::lockButtons() const {
    return mainwindow::WidgetLock(w_.page.cmdOption, w_.page.cmdOptionDisp, w_.cmdInst);
}

void SettingsCommands::runWrite(comm::InstrumentTarget& target, int command,
                                const std::function<bool()>& write, bool sent) {
    if (!notCarriedOut_.reaches(target, command)) {
        keepWritesToTheLink();
        return;
    }
    const mainwindow::BusyScope running(w_.busy, platform::UserInput::Allowed);
    bool keepProgress = false;
    const auto restore = qScopeGuard([&] {
        if (!keepProgress) w_.progress.Unload();
        if (download::ActivityCode == ActivityWrite) download::ActivityCode = 0;
        keepWritesToTheLink();
    });
    // The page's buttons and the menu wait for the write; all comes back however it ends
    // (before the progress window goes).
    const mainwindow::WidgetLock buttons = lockButtons();
    download::ActivityCode = ActivityWrite;
    // Loading for a write shows the uploading text already.
    w_.progress.Load(ActivityWrite);
    w_.progress.setCaption(res(TextUploadCaption));
    w_.progress.Show(ActivityWrite);
    // Asked before the start is told: another instrument in the cradle gets its refusal alone.
    const bool confirmed = w_.link.ConfirmIdentity();
    if (confirmed) {
        w_.link.AddLog(res(TextUploadSerial, {comm::NowText()}));
        w_.host.AppendStatusLog(res(TextUploadStart), download::ColorStatusProgress);
    }
    const bool ok = confirmed && write();
    // The instrument in the cradle turned out not to be the page's: told as a refusal, where
    // the user asked, not as an instrument that did not answer.
    const bool refused = !ok && target.refused();
    // A write the user cancelled is told as such, not as an instrument that did not answer.
    const bool cancelled = !ok && !refused && w_.progress.Canceled();
    if (ok)
        w_.host.AppendStatusLog(res(TextUploadDone), download::ColorStatusProgress);
    else if (cancelled)
        w_.host.AppendStatusLog(res(TextCanceled), download::ColorStatusFailed);
    else if (sent && !refused)
        w_.host.AppendStatusLog(res(TextNoResponse), download::ColorStatusFailed);
    if (download::ActivityCode == 4 || download::ActivityCode == 7) {
        keepProgress = true;
        if (refused) notCarriedOut_.toldIfRefused(target, command);
        return;
    }
    w_.progress.Unload();
    if (ok)
        w_.dialogs.message(res(TextComplete), res(TextCompleteTitle),
                           platform::MsgIcon::Information);
    else if (refused)
        notCarriedOut_.toldIfRefused(target, command);
}

void SettingsCommands::cmdOptionDisp_Click(int index) {
    // Off while an adjustment runs; a click that got through all the same is refused.
    if (w_.calibration.CalibrationBusy) return;
    platform::ColorButton* button = index >= 0 && index < w_.page.cmdOptionDisp.count()
                                        ? w_.page.cmdOptionDisp[index]
                                        : nullptr;
    if (index == 0) {
        if (const std::optional<QFont> font = w_.dialogs.chooseFont(button->font())) {
            button->setFont(*font);
            QString caption = QStringLiteral("%1(%2)").arg(font->family()).arg(font->pointSizeF());
            button->setText(caption.replace(QLatin1Char('&'), QLatin1String("&&")));
        }
        return;
    }
    if (index >= 1 && index <= 5) {
        if (const std::optional<int32_t> colour = w_.dialogs.chooseColor(button->BackColor()))
            button->setBackColor(*colour);
        return;
    }
    if (index == 6 || index == 8 || index == 9) dumpList(index);
    if (index == 7) {
        optionDialog(w_.logs.instrument());
        w_.settings.ShowSettingsGrid();
    }
}

void SettingsCommands::dumpList(int index) {
    if (w_.link.RunDensty() || download::ActivityCode == 4 || download::ActivityCode == 7) {
        w_.dialogs.message(res(TextDumpRefused), res(TextDumpRefusedTitle),
                           platform::MsgIcon::Exclamation);
        return;
    }
    const QString kind = index == 6   ? QStringLiteral("EP")
                         : index == 8 ? QStringLiteral("EF")
                                      : QStringLiteral("ES");
    const QString suffix = index == 6 ? QString() : QStringLiteral(" (%1)").arg(kind);
    if (w_.dialogs.message(QStringLiteral("Ready?\r\nDump List Download") + suffix,
                           QStringLiteral("DumpList"), platform::MsgIcon::Question,
                           platform::MsgButtons::YesNo) != platform::MsgAnswer::Yes)
        return;
    const mainwindow::BusyScope running(w_.busy, platform::UserInput::Allowed);
    const auto restore = qScopeGuard([&] {
        w_.progress.Unload();
        download::ActivityCode = 0;
        keepWritesToTheLink();
    });
    const mainwindow::WidgetLock buttons = lockButtons();
    download::ActivityCode = ActivityWrite;
    w_.progress.Load(ActivityWrite);
    w_.progress.lblUpload->setText(res(TextDumpProgress));
    w_.progress.Show(ActivityWrite);
    w_.host.AppendStatusLog(res(TextDumpStart, {comm::NowText()}), download::ColorStatusProgress);
    QElapsedTimer started;
    started.start();
    const QString file = w_.paths.file(index == 6 ? QStringLiteral("Dump.dat")
                                                  : QStringLiteral("Dump%1.dat").arg(kind));
    // The link writes its own start line into the serial log.
    if (!w_.link.GetRomDump(file, kind)) {
        w_.host.AppendStatusLog(res(TextNoResponse), download::ColorStatusFailed);
        return;
    }
    w_.link.AddLog(
        res(TextDumpFinishedSerial, {comm::NowText(), comm::ElapsedText(started.elapsed())}));
    if (index == 8)
        w_.host.AppendStatusLog(res(TextDumpFinished, {comm::NowText()}),
                                download::ColorStatusProgress);
}

}  // namespace settings
