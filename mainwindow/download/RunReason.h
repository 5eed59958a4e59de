#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "link/CradleAnswer.h"
#include "link/InstrumentIdentity.h"
#include "link/InstrumentTarget.h"
#include "link/uclVyif.h"

namespace download {

// Why an automatic run failed, as the user is told it.
//
// The reason line of an automatic run that lost its instrument before switching it off. It says
// what ended the run's connection: the line lost, or the instrument in the cradle asked for its
// serial number (`answer`) giving another one, none that could be read, or no answer in time;
// and what became of the run's instrument: whether its data were erased (they were once the
// instrument accepted the erase, whether or not the polls that confirm it were answered), and
// that it was not switched off. Another instrument connected instead is named only once the
// status log has told its connection (`toldConnection`): no line names an instrument before the
// one that says it connected.
//
// What became of the run's instrument is what is known of it (`fate`): an erase or a power off
// sent after its last answer, and before another instrument's (or none), may have reached either
// instrument, and is told so; an erase that may have reached the instrument in the cradle asks
// for that one to be downloaded first.
struct RunFate {
    RunFate(bool erased = false) : erased(erased) {}  // NOLINT: a plain erase converts
    bool erased = false;                              // the erase reached the run's instrument
    bool eraseInGap = false;                          // the erase went out after its last answer
    bool powerOffInGap = false;  // the power off went out after its last answer
};
QString RunLostReason(const comm::InstrumentIdentity& run, RunFate fate,
                      const comm::InstrumentIdentity& connected, int64_t toldConnection,
                      const comm::CradleAnswer& answer = {});

// The reason of a run of `target` that ended without switching its instrument off, from what
// `link` found: what the question after the run's own power off found (`afterPowerOff`; nothing
// when the run sent none), the instrument meant still answering, or an answer that could not be
// read, so that whether it switched off is not known; else what ended its connection, as
// RunLostReason tells it. `erased`: the instrument accepted the run's erase.
QString RunEndReason(const comm::InstrumentTarget& target, const comm::uclVyif& link, bool erased,
                     std::optional<comm::ConnectSequence::AfterPowerOff> afterPowerOff,
                     int64_t toldConnection);

// The failure that the notice of a failed run names: the reasons the run ended with, when it
// has any (it lost its instrument); else the first failure the run told in the status log
// (`runLines`, with their colours), its red line and the red lines right after it, up to the
// empty line that closes its block. None when the run told no failure of its own.
QStringList RunFailure(const QStringList& endReasons,
                       const std::vector<std::pair<QString, int32_t>>& runLines);

}  // namespace download
