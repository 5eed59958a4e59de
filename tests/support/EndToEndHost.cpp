/*
 * Runs the program's link, download collections and database without windows, against a fake
 * QM-73, on simulated time. The pump drives everything. Each wait runs events and then tick(),
 * which advances the link's timer, the port's late frames, the fake's power-off countdown and then
 * the test's onTick, in that order. The constructor makes the database in a fresh program folder
 * before any link work, and connect() and downloadAll() rest on the pump's waits.
 */
#include "tests/support/EndToEndHost.h"

#include <QCoreApplication>
#include <QDir>

#include "core/ModMain.h"
#include "core/Schema.h"
#include "platform/Waiting.h"
#include "runtime/RuntimeError.h"

namespace testsupport {

void TickingPump::waitWhile(const std::function<bool()>& busy) {
    // Events first, then a look, then a tick; under the program's one rule for waits.
    bool first = true;
    // The lambda returns true to keep waiting. The first pass returns true without looking, so
    // queued events run once before busy() is asked. Each later busy pass costs one tick.
    platform::PassWhile([&] {
        if (std::exchange(first, false)) return true;
        if (!busy()) return false;
        // ticks is the pump's total over every wait, so several waits together can reach the
        // limit.
        if (++ticks > limit_)
            throw rt::RuntimeError(rt::ErrInvalidCall, QStringLiteral("The wait did not end"));
        tick_();
        return true;
    });
}

EndToEndHost::EndToEndHost(const FakeQM73& contents) : fake(contents) {
    // The program paths must be set before the database is created and upgraded under them.
    core::AppPath = folder.path();
    core::DataFolder = folder.paths().dataFolder();
    QDir().mkpath(core::DataFolder);
    core::CreateDatabase(folder.paths().database());
    core::UpgradeDatabase(db());
    // The lines drop only after fake.answer() has run, so an RO that switches the fake off at once
    // still gets its acknowledgement sent.
    port.engine.responder = [this](const QString& body) {
        auto answer = fake.answer(body);
        // A switched-off instrument drops its lines.
        if (fake.poweredOff && !linesStayOn && port.engine.dropLines) port.engine.dropLines();
        return answer;
    };
    // With the timer off, only tick() runs the link's timer handler.
    link.setTimerEnabled(false);
    link.ReadProperties({});
    link.setRetry(3);
    link.setTimeout(3);
    link.setEventPump(&pump);
    link.setSerialLogPath(folder.paths().serialLog());
    link.setSerialFileNo(1);
    intervals.setInstruments(&instrument);
}

EndToEndHost::~EndToEndHost() {
    platform::Database::close(folder.paths().database());
}

void EndToEndHost::tick() {
    link.tmrTimer_Timer();
    port.tick();
    fake.tick();
    if (fake.poweredOff && !linesStayOn && port.engine.dropLines) port.engine.dropLines();
    if (onTick) onTick();
}

bool EndToEndHost::connect() {
    link.setPortOpen(true);
    // Stops once the pump has counted 200 ticks in all, not 200 in this wait.
    pump.waitWhile([this] { return !link.Connected() && pump.ticks < 200; });
    return link.Connected();
}

bool EndToEndHost::downloadAll() {
    const auto step = [this](const char* name, bool ok) {
        if (!ok) results << QString::fromLatin1(name);
        return ok;
    };
    // Each step runs even after an earlier one failed, because the call comes before `&& ok`, so
    // every failure is named in results. Nothing is stored unless all eight succeeded.
    bool ok = step("GetInstrument", link.GetInstrument(instrument));
    ok = step("GetLatestHistory", link.GetLatestHistory(instrument)) && ok;
    ok = step("GetInterval", link.GetInterval(intervals)) && ok;
    ok = step("GetAlarm", link.GetAlarm(alarms)) && ok;
    ok = step("GetHistory", link.GetHistory(history)) && ok;
    ok = step("GetAlarmEvent", link.GetAlarmEvent(alarmEvents)) && ok;
    ok = step("GetTroubleEvent", link.GetTroubleEvent(troubleEvents)) && ok;
    ok = step("GetPowerEvent", link.GetPowerEvent(powerEvents)) && ok;
    if (!ok) return false;
    storeAll(intervals);
    storeAll(alarms);
    // History records use HistoryUpdate() rather than the Update() that storeAll calls.
    for (const auto& record : history) {
        record->setInstrument(&instrument);
        record->HistoryUpdate();
    }
    storeAll(alarmEvents);
    storeAll(troubleEvents);
    storeAll(powerEvents);
    return true;
}

platform::Database EndToEndHost::db() const {
    return platform::Database::open(folder.paths().database());
}

int EndToEndHost::rows(const QString& table) const {
    // The table name goes into the query unquoted.
    return db().query(QStringLiteral("Select * From %1").arg(table)).rowCount();
}

}  // namespace testsupport
