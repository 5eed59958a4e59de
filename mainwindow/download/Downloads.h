#pragma once

#include <QElapsedTimer>
#include <QString>
#include <functional>

#include "core/LogKind.h"
#include "link/uclVyif.h"
#include "mainwindow/common/StatusLog.h"
#include "mainwindow/common/WindowLogs.h"
#include "mainwindow/common/WindowState.h"
#include "mainwindow/download/DownloadHost.h"
#include "platform/AppPaths.h"
#include "records/DownloadStore.h"
#include "runtime/OleDate.h"

namespace download {

// Moves each kind of the instrument's data into the database: asks the link for one transfer
// into the window's collection of the kind, has the download store (records/DownloadStore.h)
// store it for the window's instrument, and tells the user in the status log and the serial
// log what the transfer and the store met. Each returns whether the download succeeded.
class Downloads {
  public:
    Downloads(comm::uclVyif& link, WindowLogs& logs, mainwindow::WindowFields& fields,
              StatusLog statusLog, DownloadHost& host, platform::AppPaths paths);

    bool DownloadIntervalTrend() { return DownloadLog(core::LogKind::IntervalTrend); }
    bool DownloadAlarmTrend() { return DownloadLog(core::LogKind::AlarmTrend); }
    bool DownloadAlarmEvents() { return DownloadLog(core::LogKind::AlarmEvents); }
    bool DownloadTroubleEvents() { return DownloadLog(core::LogKind::TroubleEvents); }
    bool DownloadPowerEvents() { return DownloadLog(core::LogKind::PowerEvents); }
    // One of the logs the instrument keeps: an interval or alarm trend, or alarm, trouble or
    // power events (any other kind is refused: false, nothing asked of the instrument).
    bool DownloadLog(core::LogKind kind);
    // The instrument's information: its settings, its latest calibration and its calibration
    // history.
    bool DownloadInstrument();
    // Whether the last DownloadInstrument read the instrument's settings whole, from the
    // instrument downloaded, though it stored nothing of its calibrations because the instrument
    // refused its latest calibration: the information is kept, and a run goes on with the logs.
    bool InformationKept() const { return informationKept_; }
    // Has the log writer move SerialLog.log, once the lines logged so far are in it, to
    // ErrorLogs/SerialLog_yyyymmdd_hhnnss.log (with _1, _2, ... when the name is taken); a move
    // that fails is logged and changes no result.
    void KeepSerialLogOnError();
    // With "-R": the instrument's eight converter channels in the status log.
    void LogAnalogValues();

    // False once a download of this run left something behind on the instrument that is not
    // stored whole: a record that did not decode or did not store, or calibrations that did
    // not arrive. The automatic data removal follows only a whole run.
    bool RunWhole() const { return runWhole_; }
    void StartRun() { runWhole_ = true; }

    // The clock of the time-stamped names (tests fix it).
    std::function<rt::OleDate()> now = [] { return rt::OleDate::now(); };

  private:
    // What the question asked after a part was read found: the instrument downloaded, a
    // cancel, or the reason the part is not stored.
    struct Origin {
        bool meant = false;
        bool cancelled = false;
        QStringList reasons;
    };
    // Asks the instrument in the cradle for its serial number after a part was read and before
    // it is stored: a part read while the instrument changed belongs to no instrument.
    Origin askOrigin();
    // The reason of a failure whose instrument stopped answering, or whose answers could not be
    // read.
    QStringList noAnswerReason() const;
    // The instrument answered the last request, but refused it: it is there, and answers.
    bool answeredButRefused() const;
    // The status and serial lines of a download cancelled by the user.
    void tellCancelled();
    // The calibration history of the instrument whose settings and latest calibration were read
    // whole (since `started`): read, asked after, and stored with the latest calibration.
    bool downloadHistory(core::clsInstrument& inst, const QElapsedTimer& started);
    // The lines of an information download whose instrument in the cradle was no longer the one
    // downloaded (or whose question was cancelled); the run is no longer whole.
    void tellNotFromIt(const Origin& origin, const QElapsedTimer& started);
    // The lines of an information download (begun at `started`) that failed for `reasons`.
    void tellFailed(const QStringList& reasons, const QElapsedTimer& started);

    comm::uclVyif& link_;
    WindowLogs& logs_;
    mainwindow::WindowFields& fields_;
    StatusLog status_;
    DownloadHost& host_;
    platform::AppPaths paths_;
    records::DownloadStore store_;
    bool runWhole_ = true;
    bool informationKept_ = false;
};

}  // namespace download
