#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <optional>

#include "core/ModMain.h"
#include "core/Schema.h"
#include "core/SerialLog.h"
#include "core/settings/Settings.h"
#include "link/Frame.h"
#include "mainwindow/shell/Captions.h"
#include "mainwindow/shell/FrmMain.h"
#include "mainwindow/shell/SerialLogs.h"
#include "platform/Causes.h"
#include "platform/Disk.h"
#include "platform/FileReplacement.h"
#include "platform/TableWords.h"
#include "platform/TerminationSignals.h"
#include "platform/Waiting.h"
#include "platform/database/Database.h"
#include "records/TrendRecovery.h"
#include "runtime/RuntimeError.h"

// The window's start-up: its folders, the database, the defaults and the settings file, the link
// and its port, the serial logs; and what it tells of a database or a settings file it cannot use.
namespace shell {

namespace {

enum StartupText : int {
    TextSettingsDamaged = 5490,
    TextSettingsUnreadable = 5861,
    TextDatabaseNotOurs = 5496,
    TextDatabaseFolder = 5497,
    TextDatabaseDamaged = 5498,
    TextDatabaseLocked = 5481,
    TextDatabaseNotUpdated = 5482,
    TextDatabaseColumns = 5846,
    TextDatabasePermission = 5847,
    TextLinkLeadsNowhere = 5880,
    TextDatabaseReadOnly = 5882,
    TextDatabaseNotMade = 5885,
    TextDatabaseNotMadeNoRoom = 5986,
    TextSettingsNotSavedAtTheEnd = 5900,
    TextSettingsBackupCut = 5901,
    TextSettingsDamagedFirstLine = 5970,
    TextSettingsTooLong = 5981,
    TextSettingsTooLongBackupCut = 5982,
};

// The engine's own words of a database error, with the statement it ran, go to the serial log;
// the user reads where to find them.
QString toldInSerialLog(const rt::RuntimeError& error) {
    core::LogDetail(error.description());
    return platform::DetailsInSerialLogText();
}

}  // namespace

// ---- Form_Load ----------------------------------------------------------------------------

void FrmMain::step(const char* name, const std::function<void()>& work) {
    rt::RunStep("Start-up", name, work);
}

void FrmMain::Form_Load() {
    // From now on the settings of this session are the window's to save at its end, and until
    // then in memory only: an end at the limit says that they are lost, also one that comes
    // while this start still waits (for a slow disk, say).
    platform::setUnsavedAtTheEnd(platform::LoadResText(
        TextSettingsNotSavedAtTheEnd,
        {services_.paths.settingsFile(), platform::TerminationSignals::EndLimitMs / 1000}));
    // What the start-up notes for the serial log goes in once the log of this run is begun.
    core::HoldLogDetails();
    const auto release = qScopeGuard([] { core::ReleaseLogDetails(); });
    loadFolders();
    step("database", [this] { loadDatabase(); });
    fields.ActivationPending = true;
    loadDefaults();
    loadSettings();
    loadLink();
    step("suffix", [this] { downloadPage->txtSuffix->setText(core::FactoryRecordSuffix); });
    loaded_ = true;
    // An end asked for during the start waited for its settings.
    resumeTermination();
}

void FrmMain::loadFolders() {
    step("version", [] { core::DetectWindowsVersion(); });
    step("data folder", [this] {
        core::AppPath = services_.paths.programFolder();
        core::DataFolder = services_.paths.dataFolder();
        if (tellLinkLeadingNowhere(services_.paths.dataFolder())) return;
        const QString data = services_.paths.dataFolder();
        QString reason;
        bool made = true;
        platform::RunOffWindowThread([&] { made = platform::MakeFolders(data, &reason); });
        // The first store that needs the folder tells why it cannot be used.
        if (!made)
            qWarning("The data folder %s cannot be made: %s", qPrintable(data), qPrintable(reason));
    });
    // A store or a deletion cut short (a kill, a power cut, a failed rename) is finished as its
    // rows in the database tell, before the database is touched.
    step("trend leftovers", [this] {
        records::RecoverTrendFiles(services_.paths.dataFolder(), services_.paths.database());
    });
}

void FrmMain::loadDatabase() {
    const QString path = services_.paths.database();
    // What a first start cut short left under the temporary name is no one's database.
    try {
        platform::RemoveUnfinishedDatabase(path);
    } catch (const rt::RuntimeError& e) {
        qWarning("%s", qPrintable(e.description()));
    }
    if (tellLinkLeadingNowhere(path)) return;
    if (!QFileInfo::exists(path))
        createDatabase(path);
    else
        upgradeDatabase(path);
}

void FrmMain::createDatabase(const QString& path) {
    try {
        core::CreateDatabase(path);
    } catch (const rt::RuntimeError& e) {
        core::LogDetail(e.description());
        // A disk without room is told with what to do about it: nothing else works on it.
        const platform::Cause cause = platform::CauseOf(e, path);
        AppendStatusLog(
            cause == platform::Cause::NoRoom
                ? platform::LoadResText(TextDatabaseNotMadeNoRoom, {path})
                : platform::LoadResText(TextDatabaseNotMade, {path, platform::CauseText(cause)}),
            download::ColorStatusFailed);
        throw;
    }
}

void FrmMain::upgradeDatabase(const QString& path) {
    std::optional<platform::Database> db;
    try {
        db = platform::Database::open(path);
    } catch (const rt::RuntimeError& e) {
        // A file of that name that is not our database is never replaced: it is told, as
        // is one that another program keeps locked, which the next action tries again.
        tellUnusableDatabase(path, e);
        throw;
    }
    // Opened for reading alone, it stays so for the run: nothing downloaded can be saved.
    if (db->readOnly())
        AppendStatusLog(platform::LoadResText(TextDatabaseReadOnly, {path}),
                        download::ColorStatusFailed);
    try {
        core::UpgradeDatabase(*db);
    } catch (const core::UpdateLocked& e) {
        AppendStatusLog(platform::LoadResText(TextDatabaseNotUpdated, {path, toldInSerialLog(e)}),
                        download::ColorStatusFailed);
        throw;
    } catch (const platform::DatabaseError& e) {
        // A lock that kept nothing the program relies on from being made is just a lock.
        if (e.kind() == platform::DatabaseError::Kind::Locked) tellUnusableDatabase(path, e);
        throw;
    }
    tellMissingColumns(*db);
}

void FrmMain::loadDefaults() {
    step("span gas values", [] {
        for (int g = 0; g < 4; ++g)
            core::AutoCalibSnapshot[g] = -101.0f;
    });
    step("gas presets", [] {
        for (auto& channel : core::GasPresetTable)
            for (int entry = 0; entry < 8; ++entry)
                channel[entry] = core::GasPreset{};
    });
    step("defaults", [this] { SetDefaults(); });
    step("link defaults", [] {
        core::TrendSearchBefore = -30;
        core::TrendSearchAfter = 45;
        core::RetryLimit = 3;
        core::TimeoutSeconds = 3;
    });
}

void FrmMain::loadSettings() {
    // A save that was cut short (the program killed, the power lost) leaves its temporary file.
    step("temporary settings files",
         [this] { core::RemoveTemporarySettingsFiles(services_.paths.settingsFile()); });
    step("settings file", [this] { readSettingsFile(); });
    step("display settings", [this] { showDisplaySettings(); });
    step("fonts", [this] { applyDisplayFont(); });
    step("captions", [this] { SetCaptions(*this, registry_); });
}

void FrmMain::loadLink() {
    step("link", [this] {
        uclVY5103.setRetry(core::RetryLimit);
        uclVY5103.setTimeout(core::TimeoutSeconds);
        uclVY5103.setSerialComm(false);
    });
    step("port", [this] { OpenInstrumentPort(); });
    step("clock", [this] { setPage->lblOption[5]->setProperty("tag", comm::NowText()); });
    step("settings view", [this] {
        setPage->fraOption[1]->show();
        setPage->fraOption[2]->hide();
    });
    fields.SettingsGridFilling = false;
    fields.HistoryGridFilling = false;
    step("serial logs", [this] {
        // A link that leads nowhere is told, and stays as it is. The log writer rotates and
        // deletes before it writes a line of this run.
        const bool keepCurrent = tellLinkLeadingNowhere(services_.paths.serialLog());
        BeginSerialLog(services_.paths.programFolder(), core::SerialLogEnabled, keepCurrent);
    });
    step("serial log on", [this] {
        uclVY5103.setSerialLogPath(services_.paths.serialLog());
        uclVY5103.setSerialFileNo(1);
        uclVY5103.setDumpListFileNo(2);
        core::ReleaseLogDetails();
    });
}

void FrmMain::readSettingsFile() {
    const auto damage = core::LoadSettings(services_.paths.settingsFile(), *this);
    showAutomaticMode();
    settingsUnreadable_ = damage && damage->unreadable;
    if (settingsUnreadable_)
        AppendStatusLog(platform::LoadResText(TextSettingsUnreadable,
                                              {services_.paths.settingsFile(), damage->reason}),
                        download::ColorStatusFailed);
    else if (damage && damage->tooLong) {
        tellSettingsTooLong(*damage);
    } else if (damage) {
        const QString path = services_.paths.settingsFile();
        const QString backup = core::SettingsBackupPath(path);
        // Nothing is read when the first line is the bad one: "up to line 1" would say otherwise.
        AppendStatusLog(damage->lineNumber <= 1
                            ? platform::LoadResText(TextSettingsDamagedFirstLine,
                                                    {path, damage->line, damage->reason, backup})
                            : platform::LoadResText(
                                  TextSettingsDamaged,
                                  {path, damage->lineNumber, damage->line, damage->reason, backup}),
                        download::ColorStatusFailed);
        const qint64 size = QFileInfo(services_.paths.settingsFile()).size();
        if (size > core::SettingsBackupLimit)
            AppendStatusLog(
                platform::LoadResText(TextSettingsBackupCut,
                                      {path, QString::number(size),
                                       QString::number(core::SettingsBackupLimit), backup}),
                download::ColorStatusFailed);
    }
}

void FrmMain::tellSettingsTooLong(const core::SettingsDamage& damage) {
    // One line: how much was read, from where on the rest was ignored, and what of it is kept.
    const QString path = services_.paths.settingsFile();
    const QString backup = core::SettingsBackupPath(path);
    const int read = damage.lineNumber - 1;
    const bool cut = QFileInfo(path).size() > core::SettingsBackupLimit;
    AppendStatusLog(
        cut ? platform::LoadResText(TextSettingsTooLongBackupCut,
                                    {path, read, damage.lineNumber, backup,
                                     QString::number(core::SettingsBackupLimit)})
            : platform::LoadResText(TextSettingsTooLong, {path, read, damage.lineNumber, backup}),
        download::ColorStatusFailed);
}

void FrmMain::tellMissingColumns(const platform::Database& db) {
    // Told, never added: the user decides what becomes of a database that lost them. The user
    // is told which stored data they concern; the names of the table and its columns go to the
    // serial log.
    for (const core::MissingColumns& missing : core::FindMissingColumns(db)) {
        core::LogDetail(
            QStringLiteral("The table %1 of the database %2 lacks its column(s) %3")
                .arg(missing.table, db.path(), missing.columns.join(QStringLiteral(", "))));
        AppendStatusLog(platform::LoadResText(TextDatabaseColumns,
                                              {db.path(), platform::StoredDataOf(missing.table)}),
                        download::ColorStatusFailed);
    }
}

bool FrmMain::tellLinkLeadingNowhere(const QString& path) {
    const QFileInfo info(path);
    if (!info.isSymLink() || info.exists()) return false;
    AppendStatusLog(
        platform::LoadResText(TextLinkLeadsNowhere, {path, platform::LinkTargetOf(path)}),
        download::ColorStatusFailed);
    return true;
}

void FrmMain::tellUnusableDatabase(const QString& path, const rt::RuntimeError& refusal) {
    const auto* error = dynamic_cast<const platform::DatabaseError*>(&refusal);
    if (error && error->kind() == platform::DatabaseError::Kind::Locked) {
        AppendStatusLog(platform::LoadResText(TextDatabaseLocked, {path, toldInSerialLog(*error)}),
                        download::ColorStatusFailed);
        return;
    }
    const platform::DatabaseFileCheck check = platform::CheckDatabaseFile(path);
    int text = 0;
    switch (check.state) {
        case platform::DatabaseFile::NotDatabase:
            text = TextDatabaseNotOurs;
            break;
        case platform::DatabaseFile::Folder:
            text = TextDatabaseFolder;
            break;
        case platform::DatabaseFile::Damaged:
            text = TextDatabaseDamaged;
            break;
        case platform::DatabaseFile::Locked:
            text = TextDatabaseLocked;
            break;
        case platform::DatabaseFile::NoPermission:
            text = TextDatabasePermission;
            break;
        case platform::DatabaseFile::Missing:
        case platform::DatabaseFile::Ours:
            return;  // gone meanwhile, or refused for a passing reason: the log line tells it
    }
    core::LogDetail(check.reason.isEmpty()
                        ? refusal.description()
                        : check.reason + QStringLiteral(": ") + refusal.description());
    AppendStatusLog(platform::LoadResText(text, {path, platform::DetailsInSerialLogText()}),
                    download::ColorStatusFailed);
}

}  // namespace shell
