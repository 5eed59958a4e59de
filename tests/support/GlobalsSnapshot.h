/*
 * Copies the program's non-constant globals from core/ModMain.h and core/SaveFolder.h into members
 * when a snapshot is constructed, and writes them back when it is destroyed. Nothing is watched in
 * between: whatever a test changes stays changed until the destructor runs. A snapshot declared in
 * a scope before the main window is destroyed after it, so the window's last writes are the ones
 * overwritten. A global added to core/ModMain.h is kept only once it gets a member here, an entry
 * in the constructor and an assignment in the destructor.
 */
#pragma once

#include "core/ModMain.h"
#include "core/SaveFolder.h"

namespace testsupport {

// The program's module-level settings as they were when made, put back when it ends: a test
// that starts the main window (which reads and writes them) leaves no trace in the next one.
// It copies every global of core/ModMain.h (and the save folder) that is not a constant.
class GlobalsSnapshot {
  public:
    // The two path globals are kept as their path text, taken only when isSet() holds, so an unset
    // one is kept as an empty QString rather than read.
    GlobalsSnapshot()
        : switchR_(core::SwitchR),
          switchU_(core::SwitchU),
          debugMode_(core::DebugMode),
          commSettings_(core::CommSettings),
          irCommNum_(core::IrCommNum),
          appPath_(core::AppPath.isSet() ? core::AppPath.path() : QString()),
          dataFolder_(core::DataFolder.isSet() ? core::DataFolder.path() : QString()),
          executeCount_(core::ExecuteCount),
          serialLogEnabled_(core::SerialLogEnabled),
          factoryRecordSuffix_(core::FactoryRecordSuffix),
          timeoutSeconds_(core::TimeoutSeconds),
          retryLimit_(core::RetryLimit),
          autoCalibrationMode_(core::AutoCalibrationMode),
          autoLoadMode_(core::AutoLoadMode),
          autoRemoveData_(core::AutoRemoveData),
          graphColors_(core::GraphColors),
          limitDays_(core::LimitDays),
          calibRange_(core::CalibRange),
          printLineWidths_(core::PrintLineWidths),
          calUnitOnWait_(core::CalUnitOnWait),
          calSpanOnWait_(core::CalSpanOnWait),
          calSpanOffWait_(core::CalSpanOffWait),
          completelyView_(core::CompletelyView),
          outlineMode_(core::OutlineMode),
          trendSearchBefore_(core::TrendSearchBefore),
          trendSearchAfter_(core::TrendSearchAfter),
          trendSelSeqNo_(core::TrendSelSeqNo),
          trendSelMode_(core::TrendSelMode),
          trendSelBaseDate_(core::TrendSelBaseDate),
          settingsPassword_(core::SettingsPassword),
          lastSaveFolder_(core::LastSaveFolder),
          defaultInstrument_(core::DefaultInstrument),
          settingsFont_(core::SettingsFont),
          autoCalibSnapshot_(core::AutoCalibSnapshot),
          gasPresetTable_(core::GasPresetTable),
          sqlDateFormat_(core::SqlDateFormat),
          osVersionCode_(core::OsVersionCode) {}
    // The globals are given back in the order they were copied; any global changed while the
    // snapshot lived, by the window or by the test itself, is overwritten.
    ~GlobalsSnapshot() {
        core::SwitchR = switchR_;
        core::SwitchU = switchU_;
        core::DebugMode = debugMode_;
        core::CommSettings = commSettings_;
        core::IrCommNum = irCommNum_;
        // AppPath and DataFolder get back the text copied at construction, which is empty if they
        // were unset then.
        core::AppPath = appPath_;
        core::DataFolder = dataFolder_;
        core::ExecuteCount = executeCount_;
        core::SerialLogEnabled = serialLogEnabled_;
        core::FactoryRecordSuffix = factoryRecordSuffix_;
        core::TimeoutSeconds = timeoutSeconds_;
        core::RetryLimit = retryLimit_;
        core::AutoCalibrationMode = autoCalibrationMode_;
        core::AutoLoadMode = autoLoadMode_;
        core::AutoRemoveData = autoRemoveData_;
        core::GraphColors = graphColors_;
        core::LimitDays = limitDays_;
        core::CalibRange = calibRange_;
        core::PrintLineWidths = printLineWidths_;
        core::CalUnitOnWait = calUnitOnWait_;
        core::CalSpanOnWait = calSpanOnWait_;
        core::CalSpanOffWait = calSpanOffWait_;
        core::CompletelyView = completelyView_;
        core::OutlineMode = outlineMode_;
        core::TrendSearchBefore = trendSearchBefore_;
        core::TrendSearchAfter = trendSearchAfter_;
        core::TrendSelSeqNo = trendSelSeqNo_;
        core::TrendSelMode = trendSelMode_;
        core::TrendSelBaseDate = trendSelBaseDate_;
        core::SettingsPassword = settingsPassword_;
        core::LastSaveFolder = lastSaveFolder_;
        core::DefaultInstrument = defaultInstrument_;
        core::SettingsFont = settingsFont_;
        core::AutoCalibSnapshot = autoCalibSnapshot_;
        core::GasPresetTable = gasPresetTable_;
        core::SqlDateFormat = sqlDateFormat_;
        core::OsVersionCode = osVersionCode_;
    }
    // Copying is deleted so that each snapshot restores the globals exactly once; a copy would
    // write the same values back a second time, whenever it ended.
    GlobalsSnapshot(const GlobalsSnapshot&) = delete;
    GlobalsSnapshot& operator=(const GlobalsSnapshot&) = delete;

  private:
    // Each field holds the global of the matching name, and its type follows that global's, so a
    // change to a global's type must be made here too, or the value is converted on the way in and
    // out.
    bool switchR_, switchU_, debugMode_;
    QString commSettings_;
    int16_t irCommNum_;
    QString appPath_, dataFolder_;
    int32_t executeCount_;
    bool serialLogEnabled_;
    QString factoryRecordSuffix_;
    int16_t timeoutSeconds_, retryLimit_;
    bool autoCalibrationMode_, autoLoadMode_, autoRemoveData_;
    std::array<int32_t, 6> graphColors_;
    int16_t limitDays_;
    std::array<float, 5> calibRange_;
    std::array<float, 3> printLineWidths_;
    int16_t calUnitOnWait_, calSpanOnWait_, calSpanOffWait_;
    bool completelyView_;
    bool outlineMode_;
    int16_t trendSearchBefore_, trendSearchAfter_;
    int32_t trendSelSeqNo_, trendSelMode_;
    rt::OleDate trendSelBaseDate_;
    QString settingsPassword_;
    QString lastSaveFolder_;
    core::clsInstrument defaultInstrument_;
    core::StdFont settingsFont_;
    std::array<float, 6> autoCalibSnapshot_;
    // The whole gas preset table, five rows of nine presets, is copied by value, so edits to
    // single presets are undone as well.
    std::array<std::array<core::GasPreset, 9>, 5> gasPresetTable_;
    QString sqlDateFormat_;
    int16_t osVersionCode_;
};

}  // namespace testsupport
