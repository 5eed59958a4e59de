#include "mainwindow/download/Downloads.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include "core/ErrorText.h"
#include "core/ModMain.h"
#include "core/trendstore/NothingKeptAside.h"
#include "core/trendstore/TrendWriteThread.h"
#include "link/Frame.h"
#include "link/LinkModule.h"
#include "mainwindow/download/ErrorLogs.h"
#include "platform/Causes.h"
#include "platform/FileSteps.h"
#include "platform/database/Database.h"
#include "runtime/Format.h"
#include "runtime/RuntimeError.h"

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
    TextReasonLocked = 5483,
    TextReasonDiskFull = 5484,
    TextReasonNoAnswer = 5485,
    TextReasonUnreadable = 5902,
    TextReasonOther = 5486,
    TextReasonReadOnly = 5883,
    TextReasonDatabase = 5884,
    TextReasonNoDatabase = 5985,
};

// The texts and the parts of one kind of log download.
struct KindTable {
    int noResponse, start, update, complete, failed, noData;
    int serialNoResponse, serialStart, serialFailLine, serialFailed, serialFinished;
    bool readsError;
    bool (comm::uclVyif::*transfer)(core::RecordLines&);
};

// The table of a kind of log download; none for a kind the instrument keeps no log of.
const KindTable* tableOf(core::LogKind kind) {
    using L = comm::uclVyif;
    static const KindTable tables[] = {
        {5422, 5418, 5419, 5420, 5421, 5443, 5528, 5523, 5526, 5527, 5525, true, &L::GetInterval},
        {5427, 5423, 5424, 5425, 5426, 5444, 5534, 5530, 5532, 5533, 5531, true, &L::GetAlarm},
        {5427, 5447, 5448, 5449, 5450, 5451, 5576, 5571, 5574, 5575, 5573, false,
         &L::GetAlarmEvent},
        {5427, 5452, 5453, 5454, 5455, 5456, 5582, 5577, 5580, 5581, 5579, false,
         &L::GetTroubleEvent},
        {5427, 5457, 5458, 5459, 5460, 5461, 5588, 5583, 5586, 5587, 5585, true, &L::GetPowerEvent},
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

// What storing the records of a download met.
struct Stored {
    bool recordError = false;  // a record whose lines did not all decode
    bool storeFailed = false;  // a record that could not be stored
    QString reason;            // why the first one could not, as the user is told
};

// A sentence of the program's own as the reason after "Reason: ", which goes on in lower case
// as the other reasons do (a name in capitals stays as it is).
QString asReason(QString sentence) {
    if (sentence.size() > 1 && sentence.at(0).isUpper() && sentence.at(1).isLower())
        sentence[0] = sentence.at(0).toLower();
    return sentence;
}

// Why a record could not be stored, in words the user can act on, by the cause the error has
// everywhere (platform/Causes.h). The error's own words (the engine's, the system's, a statement)
// are in the serial log already.
QString storeFailureReason(const std::exception& e) {
    // A database that could not be made, or went away, is told with how to get a new one.
    if (const auto* missing = dynamic_cast<const platform::MissingDatabase*>(&e))
        return platform::LoadResText(TextReasonNoDatabase, {missing->path()});
    const auto* db = dynamic_cast<const platform::DatabaseError*>(&e);
    const platform::Cause cause = platform::CauseOf(e, db ? db->path() : QString());
    // However the disk came to be full (the engine, a file step, the trend store), the user
    // makes room on it.
    if (cause == platform::Cause::NoRoom) return platform::LoadResText(TextReasonDiskFull);
    // A refusal the program words itself (a trend folder it cannot use, a table without free
    // numbers, its own store holding the database) is told as it is.
    const auto* error = dynamic_cast<const rt::RuntimeError*>(&e);
    if (error && !core::HasSystemWords(e))
        return platform::LoadResText(TextReasonOther, {asReason(error->description())});
    if (db) {
        switch (cause) {
            case platform::Cause::Locked:
                return platform::LoadResText(TextReasonLocked);
            case platform::Cause::Permission:
                return platform::LoadResText(TextReasonReadOnly, {db->path()});
            default:
                if (!db->path().isEmpty())
                    return platform::LoadResText(TextReasonDatabase,
                                                 {db->path(), platform::CauseText(cause)});
                break;
        }
    }
    return platform::LoadResText(TextReasonOther, {platform::CauseText(cause)});
}

// Stores every record of a collection with the window's instrument; a record that cannot be
// stored is told in the serial log and the others are still stored (each in its own
// transaction).
template <class Collection, class Store>
Stored storeRecords(Collection& collection, core::clsInstrument& instrument, bool readError,
                    comm::uclVyif& link, Store store) {
    Stored result;
    for (int i = 1; i <= collection.Count(); ++i) {
        auto* record = collection.Item(i);
        record->setInstrument(&instrument);
        try {
            store(*record);
        } catch (const std::exception& e) {
            link.AddLog(QStringLiteral("<<< The record cannot be stored: %1 >>>")
                            .arg(QString::fromUtf8(e.what())));
            if (!result.storeFailed) result.reason = storeFailureReason(e);
            result.storeFailed = true;
        }
        if (readError && record->Error()) result.recordError = true;
    }
    return result;
}

Stored storeLogs(core::LogKind kind, WindowLogs& logs, bool readError, comm::uclVyif& link) {
    const auto update = [](auto& record) { record.Update(); };
    core::clsInstrument& inst = logs.instrument();
    switch (kind) {
        case core::LogKind::IntervalTrend:
            return storeRecords(logs.intervals, inst, readError, link, update);
        case core::LogKind::AlarmTrend:
            return storeRecords(logs.alarms, inst, readError, link, update);
        case core::LogKind::AlarmEvents:
            return storeRecords(logs.alarmEvents, inst, readError, link, update);
        case core::LogKind::TroubleEvents:
            return storeRecords(logs.troubleEvents, inst, readError, link, update);
        case core::LogKind::PowerEvents:
            return storeRecords(logs.powerEvents, inst, readError, link, update);
        default:
            break;
    }
    return {};
}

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

// The trend files the records of a download wrote and did not store are removed: a download
// that ends early or fails leaves no file behind.
void discardTrendFiles(core::LogKind kind, WindowLogs& logs) {
    if (kind == core::LogKind::IntervalTrend)
        for (const auto& record : logs.intervals)
            record->discardTrendFile();
    else if (kind == core::LogKind::AlarmTrend)
        for (const auto& record : logs.alarms)
            record->discardTrendFile();
}

int recordCount(core::LogKind kind, WindowLogs& logs) {
    switch (kind) {
        case core::LogKind::IntervalTrend:
            return logs.intervals.Count();
        case core::LogKind::AlarmTrend:
            return logs.alarms.Count();
        case core::LogKind::AlarmEvents:
            return logs.alarmEvents.Count();
        case core::LogKind::TroubleEvents:
            return logs.troubleEvents.Count();
        case core::LogKind::PowerEvents:
        default:  // DownloadLog lets only the logs' kinds in
            break;
    }
    return logs.powerEvents.Count();
}

}  // namespace

Downloads::Downloads(comm::uclVyif& link, WindowLogs& logs, mainwindow::WindowFields& fields,
                     StatusLog statusLog, DownloadHost& host, platform::AppPaths paths)
    : link_(link),
      logs_(logs),
      fields_(fields),
      status_(statusLog),
      host_(host),
      paths_(std::move(paths)) {}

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
    auto unstored = qScopeGuard([this, kind] { discardTrendFiles(kind, logs_); });
    // Its temporary trend files are found by the next start, should this one not end. Not
    // needed for the download's safety (a store removes the note itself before it keeps a
    // file for its row): a refusal here is the store's to tell.
    if (kind == core::LogKind::IntervalTrend || kind == core::LogKind::AlarmTrend) {
        try {
            core::ForgetNothingKeptAside(paths_.dataFolder());
        } catch (const rt::RuntimeError& e) {
            core::LogDetail(e.description());
        }
    }

    bool result = (link_.*t.transfer)(collection);
    Stored stored;
    if (!result) {
        if (link_.Cancel()) {
            status_.append(platform::LoadResText(TextCanceled), ColorStatusFailed);
            link_.AddLog(platform::LoadResText(TextCanceledSerial, {comm::NowText()}));
        } else {
            // A failure is shown as one, whether the instrument answered or not.
            status_.appendFailed(platform::LoadResText(t.failed), noAnswerReason());
            link_.AddLog(platform::LoadResText(t.serialFailLine));
            link_.AddLog(collection.FailLine() + QStringLiteral("\r\n"));
            link_.AddLog(platform::LoadResText(
                t.serialFailed, {comm::NowText(), comm::ElapsedText(started.elapsed())}));
        }
    } else {
        if (recordCount(kind, logs_) < 1) {
            status_.append(platform::LoadResText(t.noData), ColorStatusNoData);
        } else {
            status_.append(platform::LoadResText(t.update), ColorStatusProgress);
            stored = storeLogs(kind, logs_, t.readsError, link_);
            if (!stored.storeFailed)
                status_.append(platform::LoadResText(t.complete), ColorStatusProgress);
        }
        if (stored.storeFailed) {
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
    // ... and is gone from the disk when the download ends: removed on the trend writer's
    // thread while the window goes on.
    unstored.dismiss();
    discardTrendFiles(kind, logs_);
    core::SettleTrendWrites();
    if (stored.storeFailed || stored.recordError) runWhole_ = false;
    fields_.LogTreeDirty = true;
    if (stored.recordError) KeepSerialLogOnError();
    return result;
}

bool Downloads::DownloadInstrument() {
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
    Stored stored;
    const auto failedLines = [&] {
        status_.appendFailed(platform::LoadResText(TextInstrumentFailed),
                             stored.storeFailed ? QStringList{stored.reason} : noAnswerReason());
        link_.AddLog(platform::LoadResText(
            TextInstrumentFailedSerial, {comm::NowText(), comm::ElapsedText(started.elapsed())}));
    };
    // A read that did not come whole: cancelled by the user, or failed with its reason.
    const auto notRead = [&](const QStringList& reasons) {
        if (link_.Cancel()) {
            status_.append(platform::LoadResText(TextCanceled), ColorStatusFailed);
            link_.AddLog(platform::LoadResText(TextCanceledSerial, {comm::NowText()}));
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
    // instrument's calibrations, of which nothing is stored without the latest one.
    if (!link_.GetLatestHistory(inst)) {
        notRead(noAnswerReason());
        runWhole_ = false;
        return false;
    }
    try {
        inst.HistoryUpdate();
    } catch (const std::exception& e) {
        link_.AddLog(QStringLiteral("<<< The latest calibration cannot be stored: %1 >>>")
                         .arg(QString::fromUtf8(e.what())));
        stored.reason = storeFailureReason(e);
        stored.storeFailed = true;
    }
    logs_.history.setInstruments(&inst);
    const bool historyWhole = link_.GetHistory(logs_.history);
    const Stored history = storeRecords(logs_.history, inst, true, link_,
                                        [](records::clsHistory& r) { r.HistoryUpdate(); });
    if (!stored.storeFailed) stored.reason = history.reason;
    stored.storeFailed = stored.storeFailed || history.storeFailed;
    stored.recordError = history.recordError;
    LogAnalogValues();
    const bool ok = historyWhole && !stored.storeFailed;
    if (ok) {
        status_.append(platform::LoadResText(TextInstrumentComplete), ColorStatusProgress);
        link_.AddLog(platform::LoadResText(
            TextInstrumentFinishedSerial, {comm::NowText(), comm::ElapsedText(started.elapsed())}));
    } else {
        failedLines();
    }
    if (!ok || stored.recordError) runWhole_ = false;
    if (stored.recordError) KeepSerialLogOnError();
    return ok;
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
