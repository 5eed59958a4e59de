// The window's start in its order; what it tells of a settings file it cannot read whole.
#include "mainwindow/shell/WindowStart.h"

#include <QFileInfo>
#include <QScopeGuard>

#include "core/ModMain.h"
#include "core/SerialLog.h"
#include "mainwindow/shell/SerialLogs.h"
#include "platform/Disk.h"
#include "platform/TerminationSignals.h"
#include "platform/Waiting.h"
#include "records/TrendRecovery.h"
#include "runtime/RuntimeError.h"

namespace shell {

namespace {

enum StartupText : int {
    TextSettingsDamaged = 5490,
    TextSettingsUnreadable = 5861,
    TextSettingsNotSavedAtTheEnd = 5900,
    TextSettingsBackupCut = 5901,
    TextSettingsDamagedFirstLine = 5970,
    TextSettingsTooLong = 5981,
    TextSettingsTooLongBackupCut = 5982,
};

void tellSettingsTooLong(const QString& path, const core::SettingsDamage& damage,
                         const TellFailure& tell) {
    // One line: how much was read, from where on the rest was ignored, and what of it is kept.
    const QString backup = core::SettingsBackupPath(path);
    const int read = damage.lineNumber - 1;
    const bool cut = QFileInfo(path).size() > core::SettingsBackupLimit;
    tell(cut ? platform::LoadResText(TextSettingsTooLongBackupCut,
                                     {path, read, damage.lineNumber, backup,
                                      QString::number(core::SettingsBackupLimit)})
             : platform::LoadResText(TextSettingsTooLong, {path, read, damage.lineNumber, backup}));
}

void tellSettingsDamaged(const QString& path, const core::SettingsDamage& damage,
                         const TellFailure& tell) {
    const QString backup = core::SettingsBackupPath(path);
    // Nothing is read when the first line is the bad one: "up to line 1" would say otherwise.
    tell(damage.lineNumber <= 1
             ? platform::LoadResText(TextSettingsDamagedFirstLine,
                                     {path, damage.line, damage.reason, backup})
             : platform::LoadResText(TextSettingsDamaged, {path, damage.lineNumber, damage.line,
                                                           damage.reason, backup}));
    const qint64 size = QFileInfo(path).size();
    if (size > core::SettingsBackupLimit)
        tell(platform::LoadResText(
            TextSettingsBackupCut,
            {path, QString::number(size), QString::number(core::SettingsBackupLimit), backup}));
}

}  // namespace

WindowStart::WindowStart(platform::AppPaths paths, core::SettingsWindow& window, Events events)
    : paths_(std::move(paths)), window_(window), events_(std::move(events)) {}

void WindowStart::step(const char* name, const std::function<void()>& work) {
    rt::RunStep("Start-up", name, work);
}

void WindowStart::load() {
    // From now on the settings of this session are the window's to save at its end, and until
    // then in memory only: an end at the limit says that they are lost, also one that comes
    // while this start still waits (for a slow disk, say).
    platform::setUnsavedAtTheEnd(platform::LoadResText(
        TextSettingsNotSavedAtTheEnd,
        {paths_.settingsFile(), platform::TerminationSignals::EndLimitMs / 1000}));
    // What the start-up notes for the serial log goes in once the log of this run is begun.
    core::HoldLogDetails();
    const auto release = qScopeGuard([] { core::ReleaseLogDetails(); });
    loadFolders();
    step("database", [this] { LoadDatabase(paths_.database(), events_.tell); });
    events_.armActivation();
    loadDefaults();
    loadSettings();
    loadLink();
    step("suffix", events_.showSuffix);
    started_ = true;
    // An end asked for during the start waited for its settings.
    events_.ended();
}

void WindowStart::loadFolders() {
    step("version", [] { core::DetectWindowsVersion(); });
    step("data folder", [this] {
        core::AppPath = paths_.programFolder();
        core::DataFolder = paths_.dataFolder();
        if (TellLinkLeadingNowhere(paths_.dataFolder(), events_.tell)) return;
        const QString data = paths_.dataFolder();
        QString reason;
        bool made = true;
        platform::RunOffWindowThread([&] { made = platform::MakeFolders(data, &reason); });
        // The first store that needs the folder tells why it cannot be used.
        if (!made)
            qWarning("The data folder %s cannot be made: %s", qPrintable(data), qPrintable(reason));
    });
    // A store or a deletion cut short (a kill, a power cut, a failed rename) is finished as its
    // rows in the database tell, before the database is touched.
    step("trend leftovers",
         [this] { records::RecoverTrendFiles(paths_.dataFolder(), paths_.database()); });
}

void WindowStart::loadDefaults() {
    step("span gas values", [] {
        for (int g = 0; g < 4; ++g)
            core::AutoCalibSnapshot[g] = -101.0f;
    });
    step("gas presets", [] {
        for (auto& channel : core::GasPresetTable)
            for (int entry = 0; entry < 8; ++entry)
                channel[entry] = core::GasPreset{};
    });
    step("defaults", events_.setDefaults);
    step("link defaults", [] {
        core::TrendSearchBefore = -30;
        core::TrendSearchAfter = 45;
        core::RetryLimit = 3;
        core::TimeoutSeconds = 3;
    });
}

void WindowStart::loadSettings() {
    // A save that was cut short (the program killed, the power lost) leaves its temporary file.
    step("temporary settings files",
         [this] { core::RemoveTemporarySettingsFiles(paths_.settingsFile()); });
    step("settings file", [this] { readSettingsFile(); });
    events_.showSettings();
}

void WindowStart::loadLink() {
    events_.openLink();
    step("serial logs", [this] {
        // A link that leads nowhere is told, and stays as it is. The log writer rotates and
        // deletes before it writes a line of this run.
        const bool keepCurrent = TellLinkLeadingNowhere(paths_.serialLog(), events_.tell);
        BeginSerialLog(paths_.programFolder(), core::SerialLogEnabled, keepCurrent);
    });
    step("serial log on", [this] {
        events_.serialLogOn();
        core::ReleaseLogDetails();
    });
}

void WindowStart::readSettingsFile() {
    const QString path = paths_.settingsFile();
    const auto damage = core::LoadSettings(path, window_);
    events_.settingsRead();
    settingsUnreadable_ = damage && damage->unreadable;
    if (settingsUnreadable_)
        events_.tell(platform::LoadResText(TextSettingsUnreadable, {path, damage->reason}));
    else if (damage && damage->tooLong)
        tellSettingsTooLong(path, *damage, events_.tell);
    else if (damage)
        tellSettingsDamaged(path, *damage, events_.tell);
}

}  // namespace shell
