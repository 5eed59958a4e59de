#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "link/InstrumentIdentity.h"

namespace comm {

class uclVyif;

// A command that changes an instrument or its data (an erase, a power off, a write of settings,
// clock or defaults, a calibration, an automatic run) is meant for the instrument connected when
// the user asked for it, or when the run began. While its target lives, the link sends only to
// that instrument: once another one, or none, is connected, nothing more is sent, whatever the
// command still had to do. The target then tells, in the user's words, which instrument it was
// meant for and what is connected instead.
class InstrumentTarget {
  public:
    InstrumentTarget(uclVyif& link, InstrumentIdentity meant);
    ~InstrumentTarget();
    InstrumentTarget(const InstrumentTarget&) = delete;
    InstrumentTarget& operator=(const InstrumentTarget&) = delete;

    const InstrumentIdentity& meant() const { return meant_; }
    // Whether the instrument meant is still the one connected. When it is not, this counts as a
    // refused send: nothing is sent from now on.
    bool holds();
    // The same; when it is not, `tell` is given the refusal's line for the user.
    bool holds(const std::function<void(const QString&)>& tell);
    // Whether the link refused to send for this target.
    bool refused() const;
    // The red line of a command that was not carried out: the instrument it was meant for, and
    // the one (or none) connected instead.
    QString refusal() const;

  private:
    // What was connected when the link refused to send.
    InstrumentIdentity found() const;

    uclVyif& link_;
    InstrumentIdentity meant_;
    std::optional<InstrumentIdentity> outer_;
};

}  // namespace comm
