#include "link/InstrumentTarget.h"

#include "core/ModMain.h"
#include "link/uclVyif.h"

namespace comm {

namespace {

enum Text : int {
    TextNoneConnected = 5990,
    TextAnotherConnected = 5991,
    TextConnectedAgain = 5992,
    TextNoneMeant = 5993,
    TextNoneMeantAnotherConnected = 5994,
};

}  // namespace

InstrumentTarget::InstrumentTarget(uclVyif& link, InstrumentIdentity meant)
    : link_(link), meant_(std::move(meant)), outer_(link.Target()) {
    link_.setTarget(meant_);
}

InstrumentTarget::~InstrumentTarget() {
    link_.setTarget(outer_);
}

bool InstrumentTarget::holds() {
    return link_.OnTarget();
}

bool InstrumentTarget::holds(const std::function<void(const QString&)>& tell) {
    if (holds()) return true;
    tell(refusal());
    return false;
}

bool InstrumentTarget::refused() const {
    return link_.RefusedFor().has_value();
}

InstrumentIdentity InstrumentTarget::found() const {
    return link_.RefusedFor().value_or(link_.Identity());
}

QString InstrumentTarget::refusal() const {
    const InstrumentIdentity now = found();
    if (!meant_.connected())
        return now.connected() ? core::LoadResText(TextNoneMeantAnotherConnected, {now.serialNo})
                               : core::LoadResText(TextNoneMeant);
    if (!now.connected()) return core::LoadResText(TextNoneConnected, {meant_.serialNo});
    if (now.serialNo == meant_.serialNo)
        return core::LoadResText(TextConnectedAgain, {meant_.serialNo});
    return core::LoadResText(TextAnotherConnected, {meant_.serialNo, now.serialNo});
}

}  // namespace comm
