#pragma once

#include <QString>
#include <deque>
#include <optional>

#include "core/ClsInstrument.h"
#include "link/CradleAnswer.h"
#include "link/InstrumentIdentity.h"
#include "link/WriteJournal.h"

namespace comm {

class uclVyif;

// A command that changes an instrument or its data (an erase, a power off, a write of settings,
// clock or defaults, a calibration, an automatic run) is meant for one instrument on one
// connection: the one connected when the user asked for it or the run began, or the one whose
// settings the page shows. While its target lives, the link sends only to that instrument: once
// another one, or none, is connected, nothing more is sent, whatever the command still had to
// do. The target then tells, in the user's words, which command was not carried out, the
// instrument it was meant for, what is connected instead and what to do. Of a command cut short
// it tells only what is known: the requests the instrument meant answered after were received by
// it; the one sent after its last answer may have reached it or whichever instrument then sat
// in the cradle, and is named as such (an erase among them, with the instrument in the cradle to
// download first). The instrument meant is named by the serial number it goes by: once the
// command wrote it a new one, by that.
class InstrumentTarget {
  public:
    // What the command is meant for.
    enum class Meant {
        Connected,  // the instrument connected when it was asked for
        Shown,      // the instrument whose settings the page shows: none when none was read whole
    };

    // `readWhole`: the settings the window read whole from the instrument meant, on its
    // connection, if it holds them: its sensor ID tells it from another instrument that gives
    // its serial number (see ConnectSequence::holdDescription).
    InstrumentTarget(uclVyif& link, InstrumentIdentity meant, Meant kind = Meant::Connected,
                     const core::clsInstrument* readWhole = nullptr);
    ~InstrumentTarget();
    InstrumentTarget(const InstrumentTarget&) = delete;
    InstrumentTarget& operator=(const InstrumentTarget&) = delete;

    const InstrumentIdentity& meant() const { return meant_; }
    // Whether the instrument meant is still the one connected. When it is not, this counts as a
    // refused send: nothing is sent from now on.
    bool holds();
    // Whether the link refused to send for this target.
    bool refused() const;
    // Whether the command was refused part-way: something was written to its instrument before
    // the link refused to send more.
    bool cutShort() const;
    // Whether, refused part-way, it was carried out all the same: every request it sent is known
    // to have reached its instrument, and only what was read after is not kept.
    bool carriedOut() const;
    // The command's requests known to have reached the instrument meant, and those sent after
    // its last answer (see WriteJournal).
    std::deque<WriteJournal::Entry> received() const;
    std::deque<WriteJournal::Entry> unconfirmed() const;
    // Whether a request of the command ("XC,W") is among those.
    bool received(const QString& key) const;
    bool unconfirmed(const QString& key) const;
    // The red line of the command `command` (its button's caption) that was not carried out:
    // the instrument it was meant for, the one (or none) connected instead, or what the
    // instrument in the cradle answered when asked for its serial number, and the next step.
    // `told` is the connection the user was last told of: an instrument that connected since is
    // not named yet. A command cut short names every request its instrument received.
    QString refusal(const QString& command, int64_t told) const;

  private:
    // What was connected when the link refused to send.
    InstrumentIdentity found() const;
    // The serial number the instrument meant goes by, as far as `answer` tells: a new one once
    // the command wrote it, but the one it had before when another instrument gave the new one
    // (that one took it in its place).
    QString meantSerialNo(const CradleAnswer& answer) const;
    QString cutShortText(const QString& command, const CradleAnswer& answer) const;
    // What to do next, after what the question found.
    QString nextStep(const CradleAnswer& answer) const;

    uclVyif& link_;
    InstrumentIdentity meant_;
    Meant kind_;
    std::optional<InstrumentIdentity> outer_;
    std::optional<QString> outerSensorID_;
    int64_t writesBefore_;
    int64_t journalFrom_;
};

}  // namespace comm
