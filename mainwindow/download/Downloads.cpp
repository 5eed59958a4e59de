#include "mainwindow/download/Downloads.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include "core/ModMain.h"
#include "link/Frame.h"
#include "link/LinkModule.h"
#include "link/ShownSerialNo.h"
#include "mainwindow/download/ErrorLogs.h"
#include "platform/FileSteps.h"
#include "runtime/Format.h"

namespace download {

namespace {

enum Text : int {
    TextCanceled = 5462,
    TextCanceledSerial = 5589,
    TextInstrumentStart = 5414,
    TextInstrumentComplete = 5415,
    TextInstrumentFailed = 5416,
    TextInstrumentNoResponse = 5417,
    TextInstrumentStartSerial = 5517,
    TextInstrumentFinishedSerial = 5519,
    TextInstrumentFailLineSerial = 5520,
    TextInstrumentFailedSerial = 5521,
    TextInstrumentNoResponseSerial = 5522,
    TextBadClock = 5590,
    TextReasonNoAnswer = 5485,
    TextReasonUnreadable = 5902,
    TextReasonChanged = 5897,
    TextReasonNoSerial = 5898,
    TextReasonNotInTime = 5899,
    TextInstrumentWithoutCalibrations = 5969,
};

// The texts and the parts of one kind of log download.
struct KindTable {
    int noResponse, start, update, complete, failed, noData;
    int serialNoResponse, serialStart, serialFailLine, serialFailed, serialFinished;
    bool (comm::uclVyif::*transfer)(core::RecordLines&);
};

// The table of a kind of log download; none for a kind the instrument keeps no log of.
const KindTable* tableOf(core::LogKind kind) {
    using L = comm::uclVyif;
    static const KindTable tables[] = {
        {5422, 5418, 5419, 5420, 5421, 5443, 5528, 5523, 5526, 5527, 5525, &L::GetInterval},
        {5427, 5423, 5424, 5425, 5426, 5444, 5534, 5530, 5532, 5533, 5531, &L::GetAlarm},
        {5427, 5447, 5448, 5449, 5450, 5451, 5576, 5571, 5574, 5575, 5573, &L::GetAlarmEvent},
        {5427, 5452, 5453, 5454, 5455, 5456, 5582, 5577, 5580, 5581, 5579, &L::GetTroubleEvent},
        {5427, 5457, 5458, 5459, 5460, 5461, 5588, 5583, 5586, 5587, 5585, &L::GetPowerEvent},
    };
    switch (kind) {
        case core::LogKind::IntervalTrend:
            return &tables[0];
        case core::LogKind::AlarmTrend:
            return &tables[1];
        case core::LogKind::AlarmEvents:
            return &tables[2];
        case core::LogKind::TroubleEvents:
            return &tables[3];
        case core::LogKind::PowerEvents:
            return &tables[4];
        default:
            return nullptr;
    }
}

// The window's collection of a log's kind.
core::RecordLines& collectionOf(core::LogKind kind, WindowLogs& logs) {
    switch (kind) {
        case core::LogKind::IntervalTrend:
            return logs.intervals;
        case core::LogKind::AlarmTrend:
            return logs.alarms;
        case core::LogKind::AlarmEvents:
            return logs.alarmEvents;
        case core::LogKind::TroubleEvents:
            return logs.troubleEvents;
        case core::LogKind::PowerEvents:
        default:  // DownloadLog lets only the logs' kinds in
            break;
    }
    return logs.powerEvents;
}

// What the store tells goes to the serial log; the verdict the window draws from its result.
records::DownloadStore::Events storeEvents(comm::uclVyif& link) {
    records::DownloadStore::Events events;
    events.refused = [&link](const QString&, const records::StoreRefusal& refusal) {
        link.AddLog(QStringLiteral("<<< The record cannot be stored: %1 >>>").arg(refusal.error));
    };
    events.latestRefused = [&link](const records::StoreRefusal& refusal) {
        link.AddLog(QStringLiteral("<<< The latest calibration cannot be stored: %1 >>>")
                        .arg(refusal.error));
    };
    return events;
}

}  // namespace

Downloads::Downloads(comm::uclVyif& link, WindowLogs& logs, mainwindow::WindowFields& fields,
                     StatusLog statusLog, DownloadHost& host, platform::AppPaths paths)
    : link_(link),
      logs_(logs),
      fields_(fields),
      status_(statusLog),
      host_(host),
      paths_(std::move(paths)),
      store_(storeEvents(link), paths_.dataFolder()) {}

bool Downloads::DownloadLog(core::LogKind kind) {
    const KindTable* table = tableOf(kind);
    if (!table) return false;
    const KindTable& t = *table;
    if (!link_.Connected()) {
        status_.append(platform::LoadResText(t.noResponse), ColorStatusFailed);
        link_.AddLog(platform::LoadResText(t.serialNoResponse, {comm::NowText()}));
        return false;
    }
    status_.append(platform::LoadResText(t.start), ColorStatusProgress);
    link_.AddLog(platform::LoadResText(t.serialStart, {comm::NowText()}));
    QElapsedTimer started;
    started.start();
    core::RecordLines& collection = collectionOf(kind, logs_);
    // Stored records have put their trend files in place; whatever else was written goes.
    auto unstored =
        qScopeGuard([&collection] { records::DownloadStore::discardUnstored(collection); });
    store_.prepare(collection);

    bool result = (link_.*t.transfer)(collection);
    // Read whole: stored only once the instrument in the cradle says it is the one downloaded.
    const Origin origin = result ? askOrigin() : Origin{true, false, {}};
    records::DownloadStore::Result stored;
    if (result && !origin.meant) {
        if (origin.cancelled) {
            tellCancelled();
        } else {
            status_.appendFailed(platform::LoadResText(t.failed), origin.reasons);
            link_.AddLog(platform::LoadResText(
                t.serialFailed, {comm::NowText(), comm::ElapsedText(started.elapsed())}));
        }
        result = false;
        runWhole_ = false;
    } else if (!result) {
        if (link_.Cancel()) {
            tellCancelled();
        } else {
            // A failure is shown as one, whether the instrument answered or not.
            status_.appendFailed(platform::LoadResText(t.failed), noAnswerReason());
            link_.AddLog(platform::LoadResText(t.serialFailLine));
            link_.AddLog(collection.FailLine() + QStringLiteral("\r\n"));
            link_.AddLog(platform::LoadResText(
                t.serialFailed, {comm::NowText(), comm::ElapsedText(started.elapsed())}));
        }
    } else {
        if (records::DownloadStore::count(collection) < 1) {
            status_.append(platform::LoadResText(t.noData), ColorStatusNoData);
        } else {
            status_.append(platform::LoadResText(t.update), ColorStatusProgress);
            stored = store_.store(collection, logs_.instrument());
            if (!stored.refused)
                status_.append(platform::LoadResText(t.complete), ColorStatusProgress);
        }
        if (stored.refused) {
            // A download that could not be stored is a failed download, told with its reason.
            status_.appendFailed(platform::LoadResText(t.failed), {stored.reason});
            link_.AddLog(platform::LoadResText(
                t.serialFailed, {comm::NowText(), comm::ElapsedText(started.elapsed())}));
            result = false;
        } else {
            link_.AddLog(platform::LoadResText(
                t.serialFinished, {comm::NowText(), comm::ElapsedText(started.elapsed())}));
        }
    }
    // ... and is gone from the disk when the download ends, while the window goes on.
    unstored.dismiss();
    records::DownloadStore::finish(collection);
    if (stored.refused || stored.undecoded) runWhole_ = false;
    fields_.LogTreeDirty = true;
    if (stored.undecoded) KeepSerialLogOnError();
    return result;
}

bool Downloads::DownloadInstrument() {
    // What the download before kept is never this one's: one that finds no instrument, or
    // fails before the settings are read, keeps nothing to store or erase under.
    informationKept_ = false;
    if (!link_.Connected()) {
        status_.append(platform::LoadResText(TextInstrumentNoResponse), ColorStatusFailed);
        link_.AddLog(platform::LoadResText(TextInstrumentNoResponseSerial, {comm::NowText()}));
        return false;
    }
    status_.append(platform::LoadResText(TextInstrumentStart), ColorStatusProgress);
    link_.AddLog(platform::LoadResText(TextInstrumentStartSerial, {comm::NowText()}));
    QElapsedTimer started;
    started.start();
    core::clsInstrument& inst = logs_.instrument();
    // A read that did not come whole: cancelled by the user, or failed with its reason.
    const auto notRead = [&](const QStringList& reasons) {
        if (link_.Cancel()) {
            tellCancelled();
            return;
        }
        status_.appendFailed(platform::LoadResText(TextInstrumentFailed), reasons);
        link_.AddLog(platform::LoadResText(TextInstrumentFailLineSerial));
        link_.AddLog(platform::LoadResText(
            TextInstrumentFailedSerial, {comm::NowText(), comm::ElapsedText(started.elapsed())}));
    };

    if (!logs_.shown.read(link_, inst)) {
        // A clock the instrument gave in a form that is no date has a reason of its own.
        notRead(inst.FailLine() == QLatin1String("HC,R")
                    ? QStringList{platform::LoadResText(TextBadClock)}
                    : noAnswerReason());
        return false;
    }

    inst.setCommFlags(-1);
    host_.RefreshInstrumentPages();
    // The settings were read whole and count as read; but the download is whole only with the
    // instrument's calibrations, of which nothing is stored without the latest one. An
    // instrument that answers and refuses it keeps its settings read: only its calibrations
    // are not downloaded. One that stopped answering fails the download.
    const bool latest = link_.GetLatestHistory(inst);
    if (!latest && (link_.Cancel() || !answeredButRefused())) {
        notRead(noAnswerReason());
        runWhole_ = false;
        return false;
    }
    // The settings and the latest calibration are one part: stored, and shown as an
    // instrument's, only when the instrument in the cradle is still the one they were read from.
    if (const Origin origin = askOrigin(); !origin.meant) {
        // Read while the instrument changed: no instrument's settings, and none shown as its.
        logs_.shown.forget();
        inst.ClearDatas();
        host_.RefreshInstrumentPages();
        tellNotFromIt(origin, started);
        return false;
    }
    if (!latest) {
        LogAnalogValues();
        status_.append(platform::LoadResText(TextInstrumentWithoutCalibrations), ColorStatusFailed);
        link_.AddLog(
            QStringLiteral("<<< The latest calibration was refused: the calibration "
                           "history was not read >>>"));
        link_.AddLog(platform::LoadResText(
            TextInstrumentFinishedSerial, {comm::NowText(), comm::ElapsedText(started.elapsed())}));
        runWhole_ = false;
        informationKept_ = true;
        return false;
    }
    return downloadHistory(inst, started);
}

bool Downloads::downloadHistory(core::clsInstrument& inst, const QElapsedTimer& started) {
    logs_.history.setInstruments(&inst);
    const bool historyWhole = link_.GetHistory(logs_.history);
    // A history the user cancelled is not asked after, nor stored: the part stores nothing.
    if (!historyWhole && link_.Cancel()) {
        runWhole_ = false;
        logs_.history.Clear();
        tellCancelled();
        return false;
    }
    if (const Origin origin = askOrigin(); !origin.meant) {
        // The latest calibration came before the change, from the instrument downloaded.
        const records::DownloadStore::Result stored = store_.storeLatest(inst);
        tellNotFromIt(origin, started);
        if (stored.undecoded) KeepSerialLogOnError();
        return false;
    }
    records::DownloadStore::Result stored = store_.storeLatest(inst);
    stored += store_.store(logs_.history, inst);
    LogAnalogValues();
    const bool ok = historyWhole && !stored.refused;
    if (ok) {
        status_.append(platform::LoadResText(TextInstrumentComplete), ColorStatusProgress);
        link_.AddLog(platform::LoadResText(
            TextInstrumentFinishedSerial, {comm::NowText(), comm::ElapsedText(started.elapsed())}));
    } else {
        tellFailed(stored.refused ? QStringList{stored.reason} : noAnswerReason(), started);
    }
    if (!ok || stored.undecoded) runWhole_ = false;
    if (stored.undecoded) KeepSerialLogOnError();
    return ok;
}

void Downloads::tellNotFromIt(const Origin& origin, const QElapsedTimer& started) {
    runWhole_ = false;
    if (origin.cancelled) return tellCancelled();
    tellFailed(origin.reasons, started);
}

void Downloads::tellFailed(const QStringList& reasons, const QElapsedTimer& started) {
    status_.appendFailed(platform::LoadResText(TextInstrumentFailed), reasons);
    link_.AddLog(platform::LoadResText(TextInstrumentFailedSerial,
                                       {comm::NowText(), comm::ElapsedText(started.elapsed())}));
}

Downloads::Origin Downloads::askOrigin() {
    if (link_.ConfirmIdentity()) return {true, false, {}};
    const comm::CradleAnswer& answer = link_.LastAnswer();
    const QString meant =
        comm::ShownSerialNo(link_.Target() ? link_.Target()->serialNo : link_.Identity().serialNo);
    switch (answer.kind) {
        case comm::CradleAnswer::Cancelled:
            return {false, true, {}};
        case comm::CradleAnswer::Another:
            return {false,
                    false,
                    {platform::LoadResText(TextReasonChanged,
                                           {meant, comm::ShownSerialNo(answer.serialNo)})}};
        case comm::CradleAnswer::NoSerial:
            return {false, false, {platform::LoadResText(TextReasonNoSerial, {meant})}};
        case comm::CradleAnswer::NotInTime:
            return {false, false, {platform::LoadResText(TextReasonNotInTime, {meant})}};
        default:
            return {false, false, {platform::LoadResText(TextReasonNoAnswer)}};
    }
}

bool Downloads::answeredButRefused() const {
    return comm::AnswerSeen && link_.Connected() && !link_.RefusedFor();
}

void Downloads::tellCancelled() {
    status_.append(platform::LoadResText(TextCanceled), ColorStatusFailed);
    link_.AddLog(platform::LoadResText(TextCanceledSerial, {comm::NowText()}));
}

QStringList Downloads::noAnswerReason() const {
    // The last request went unanswered through every retry, or the instrument's lines dropped;
    // or it answered, but not one of its answers to the last request could be read.
    // An instrument that another one replaced has stopped answering as well.
    if (!comm::AnswerSeen || !link_.Connected() || link_.RefusedFor())
        return {platform::LoadResText(TextReasonNoAnswer)};
    return {platform::LoadResText(TextReasonUnreadable)};
}

void Downloads::LogAnalogValues() {
    if (!core::SwitchR) return;
    static const char* const channels[] = {
        "ch0 POS.  AMP(L)", "ch1 POS.  AMP(H)", "ch2 NEG.  AMP(L)", "ch3 NEG.  AMP(H)",
        "ch4 BATT.",        "ch5 TEMP.",        "ch6 NOT USED",     "ch7 NOT USED"};
    QStringList names;
    for (const char* name : channels)
        names << QString::fromLatin1(name);
    // The names are set in the box's proportional font: the values line up after the TAB only
    // with a tab stop beyond the longest name.
    status_.alignTabsAfter(names);
    status_.append(QStringLiteral("QM-73 Analog to Digital Converter Values List"),
                   ColorStatusAnalog);
    core::clsInstrument& inst = logs_.instrument();
    for (int channel = 0; channel < 8; ++channel)
        status_.append(
            names[channel] + QStringLiteral("\t: ") +
                rt::FormatNumber(inst.AnalogValue(channel) / 1000.0, QStringLiteral("0.000")) +
                QLatin1Char('V'),
            ColorStatusAnalog);
}

void Downloads::KeepSerialLogOnError() {
    // The log writer moves the log once this download's lines are in it; the window goes on.
    QueueKeepingLogAside(paths_.serialLog(), paths_.errorLogsFolder(),
                         rt::FormatDate(now(), QStringLiteral("yyyymmdd_hhnnss")));
}

}  // namespace download
