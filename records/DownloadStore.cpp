#include "records/DownloadStore.h"

#include "core/SerialLog.h"
#include "core/trendstore/NothingKeptAside.h"
#include "core/trendstore/TrendWriteThread.h"
#include "platform/database/DatabaseThread.h"
#include "records/ClsAlarms.h"
#include "records/ClsHistorys.h"
#include "records/ClsIntervals.h"
#include "records/EventCollections.h"
#include "runtime/RuntimeError.h"

namespace records {

namespace {

// Calls `f` with the collection as the class it is; `R()` for a collection of no kind the
// store knows.
template <class R, class F>
R withCollection(core::RecordLines& lines, F f) {
    if (auto* c = dynamic_cast<clsIntervals*>(&lines)) return f(*c);
    if (auto* c = dynamic_cast<clsAlarms*>(&lines)) return f(*c);
    if (auto* c = dynamic_cast<clsAlarmEvents*>(&lines)) return f(*c);
    if (auto* c = dynamic_cast<clsTroubleEvents*>(&lines)) return f(*c);
    if (auto* c = dynamic_cast<clsPowerEvents*>(&lines)) return f(*c);
    if (auto* c = dynamic_cast<clsHistorys*>(&lines)) return f(*c);
    return R();
}

bool isTrend(core::LogKind kind) {
    return kind == core::LogKind::IntervalTrend || kind == core::LogKind::AlarmTrend;
}

// The alarm and trouble events keep no record of lines that did not decode: only the other
// kinds can be found not whole.
bool knowsUndecoded(core::LogKind kind) {
    return kind != core::LogKind::AlarmEvents && kind != core::LogKind::TroubleEvents;
}

// A record's store is many statements (a row a sample): they run together on the database
// thread, the window waiting for them once.
void storeRecord(clsHistory& record) {
    platform::RunOnDatabaseThread([&record] { record.HistoryUpdate(); });
}
template <class Record>
void storeRecord(Record& record) {
    platform::RunOnDatabaseThread([&record] { record.Update(); });
}

}  // namespace

DownloadStore::Result& DownloadStore::Result::operator+=(const Result& later) {
    if (!refused) reason = later.reason;
    records += later.records;
    stored += later.stored;
    undecoded = undecoded || later.undecoded;
    refused = refused || later.refused;
    return *this;
}

DownloadStore::DownloadStore(Events events, QString dataFolder)
    : events_(std::move(events)), dataFolder_(std::move(dataFolder)) {}

void DownloadStore::prepare(const core::RecordLines& collection) const {
    // Not needed for the download's safety (a store removes the note itself before it keeps a
    // file for its row).
    if (!isTrend(collection.Kind())) return;
    try {
        core::ForgetNothingKeptAside(dataFolder_);
    } catch (const rt::RuntimeError& e) {
        core::LogDetail(e.description());
    }
}

int DownloadStore::count(core::RecordLines& collection) {
    return withCollection<int>(collection, [](auto& c) { return c.Count(); });
}

DownloadStore::Result DownloadStore::store(core::RecordLines& collection,
                                           core::clsInstrument& instrument) const {
    const bool undecodedCounts = knowsUndecoded(collection.Kind());
    return withCollection<Result>(collection, [&](auto& c) {
        Result result;
        result.records = c.Count();
        for (int i = 1; i <= c.Count(); ++i) {
            auto* record = c.Item(i);
            record->setInstrument(&instrument);
            try {
                storeRecord(*record);
                ++result.stored;
                if (events_.stored) events_.stored(record->Key());
            } catch (const std::exception& e) {
                const StoreRefusal refusal = RefusalOf(e);
                if (!result.refused) result.reason = refusal.reason;
                result.refused = true;
                if (events_.refused) events_.refused(record->Key(), refusal);
            }
            if (undecodedCounts && record->Error()) {
                result.undecoded = true;
                if (events_.undecoded) events_.undecoded(record->Key());
            }
        }
        return result;
    });
}

DownloadStore::Result DownloadStore::storeLatest(const core::clsInstrument& instrument) const {
    Result result;
    try {
        platform::RunOnDatabaseThread([&instrument] { instrument.HistoryUpdate(); });
    } catch (const std::exception& e) {
        const StoreRefusal refusal = RefusalOf(e);
        result.reason = refusal.reason;
        result.refused = true;
        if (events_.latestRefused) events_.latestRefused(refusal);
    }
    return result;
}

void DownloadStore::discardUnstored(core::RecordLines& collection) noexcept {
    if (auto* intervals = dynamic_cast<clsIntervals*>(&collection))
        for (const auto& record : *intervals)
            record->discardTrendFile();
    else if (auto* alarms = dynamic_cast<clsAlarms*>(&collection))
        for (const auto& record : *alarms)
            record->discardTrendFile();
}

void DownloadStore::finish(core::RecordLines& collection) {
    // Removed on the trend writer's thread while the caller goes on.
    discardUnstored(collection);
    core::SettleTrendWrites();
}

}  // namespace records
