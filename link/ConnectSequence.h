#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "link/CradleAnswer.h"
#include "link/Exchange.h"
#include "link/InstrumentIdentity.h"

namespace comm {

// Owns where the connection stands and which instrument it is with. An instrument is connected
// only once it has answered the connect request and then given its serial number: every command
// then goes to a known instrument, and only to the one it is meant for (the target), a refusal
// being logged once for what is connected as it is refused. The sequence moves on one step a
// link tick and never waits there: a connect request per attempt (the retries counted by the
// exchange), the wait for its answer, the port closed and opened again after an unanswered one.
// An instrument that gives no serial number is not connected: after a few quick attempts it is
// told once and asked again only once an interval. Right before each request that changes the
// instrument, after the last one of a command, and after each part of a download, the instrument
// in the cradle is asked for its serial number again, once, on the same connection: any answer
// but the serial number the connection goes by ends the connection as for a lost line (see
// CradleAnswer). Another instrument that gives the same serial number would pass that question,
// and would keep passing it once it took a new one: from the question right before a write of a
// new serial number on, each question also holds the user ID and the sensor ID of the
// instrument meant (see holdDescription). Those are asked first and the serial number last, so
// that the serial number told is the one the instrument in the cradle gave.
class ConnectSequence {
  public:
    // Where the connection stands.
    enum LinkStateValue : int32_t {
        LinkNone = 0,
        LinkConnecting = 2,
        LinkConnected = 3,
        LinkReopen = 4,
    };
    // What an instrument tells of itself beside its serial number: its sensor ID, which no
    // request sets, and its user ID (as it gives them back: trimmed).
    struct Description {
        QString userID, sensorID;
        bool operator==(const Description&) const = default;
    };
    // What the sequence tells its link, and asks of its port.
    struct Events {
        std::function<void(const QString& line)> log;  // a line of the serial log
        std::function<void()> connected;               // an instrument is connected
        std::function<void(int16_t count)> retrying;   // every fifth connect attempt in a row
        std::function<void()> noResponse;              // the attempts are spent, none answered
        std::function<void()> unidentified;            // it answers but gives no serial number
        std::function<void()> lost;                    // a swap ended the connection
        std::function<void()> answered;                // the instrument answered the connect
        // Closes the port for a moment, to open it again; false when the link's port is not
        // one it closes (the infrared link carries it).
        std::function<bool()> closePort;
        // Opens the port again; false when it is not there (the link takes it as lost).
        std::function<bool()> reopenPort;
        // Asks the instrument in the cradle for its user ID and sensor ID (see Description);
        // nothing when an answer did not come whole.
        std::function<std::optional<Description>()> describe;
    };
    // What the question after a power off found.
    enum class AfterPowerOff {
        Off,         // no answer, or the lines dropped: the instrument meant is switched off
        StillOn,     // the instrument meant still answers
        Another,     // another serial number: another instrument, the connection ended
        Unreadable,  // an answer that could not be read: whether it is off is not known, the
                     // connection ended
    };
    // Connect attempts the instrument that gives no serial number gets at once (a frame lost on
    // the line), and the ticks between two attempts after them.
    static constexpr int QuickIdentifyAttempts = 2;
    static constexpr int IdentifyIntervalTicks = 50;
    // Ticks the connect request waits for its answer before the port is opened again.
    static constexpr int ConnectAnswerTicks = 10;

    ConnectSequence(Exchange& exchange, Events events);

    // The request that connects the instrument (the port keeper's probe sends it too).
    static QString ConnectRequest();

    int32_t state() const { return state_; }
    void setState(int32_t state) { state_ = state; }
    bool connected() const { return state_ == LinkConnected; }
    // The connection the link is on, -1 while none is.
    int64_t connection() const { return connected() ? connectCount_ : -1; }
    // The instrument connected now; connection 0 while none is.
    InstrumentIdentity identity() const;
    // The wait for the answer of a connect step counts from now.
    void restartWait() { waitTicks_ = 0; }

    // One link tick: the next step of a connection being made.
    void tick();
    // A new episode (a line drop, a lost port, the host opening the port): an instrument that
    // does not identify itself is told again and asked at once again.
    void forgetUnidentified();

    // The answers: the connect answer (true when it is one; a QM-73's moves the sequence on),
    // the serial number, and a request of the sequence done.
    bool connectAnswered(const QString& frame);
    void identityAnswered(const QString& serialNo);
    void requestDone();
    // A serial number is asked for: its answer is taken in.
    bool asking() const { return identify_ == Identify::Asked || verifying_; }
    // The instrument connected took a new serial number: the connection goes by it, and so
    // does the target on that connection.
    void renamed(const QString& serialNo);

    // While a target is set, commands go only to that instrument (see uclVyif::setTarget).
    // `sensorID`: the one read whole from the target on its connection, if it was.
    const std::optional<InstrumentIdentity>& target() const { return target_; }
    const std::optional<QString>& targetSensorID() const { return targetSensorID_; }
    void setTarget(std::optional<InstrumentIdentity> target,
                   std::optional<QString> sensorID = std::nullopt);
    const std::optional<InstrumentIdentity>& refusedFor() const { return refusedFor_; }
    // Whether the target, if one is set, is the instrument connected now; when it is not, the
    // refusal is kept and logged once.
    bool onTarget();
    // An operation may go out: connected, to its target. When not, the exchange has failed
    // (Status 7) and nothing was sent.
    bool ready();
    // Right before a request that changes or erases the instrument, and after a part of a
    // download was read: asks the instrument on the target's connection for its serial number,
    // unless it answered that question for the same target last, and nothing has gone out since
    // (within the same tick). False, nothing else sent, when the answer is not the serial number
    // the connection goes by, or the question was cancelled, or the connection is gone:
    // `lastAnswer` then says which, and every answer but a cancel has ended the connection.
    bool confirmIdentity();
    // After the last request of a command: asks once more, as confirmIdentity does, unless the
    // user cancelled, the request went unanswered, or the connection is gone or was refused.
    // True only when the instrument meant answered; the status of the command's last exchange
    // is kept.
    bool confirmAfterLast();
    // At the end of the wait after the power off: asks once, and only on the connection the
    // power off went out on; silence, or the lines dropping (that connection gone, whatever
    // connected since), is the instrument meant switched off. The instrument meant giving its
    // serial number is still on, and stays connected; another serial number, or an answer that
    // cannot be read, ends the connection, as in confirmIdentity.
    AfterPowerOff askAfterPowerOff();
    // Right before the serial number is written anew, on the target that holds `userID` by then
    // (read from it, or written by the same command before): asks the instrument in the cradle
    // for its user ID and sensor ID, then its serial number. With the target's sensor ID known,
    // the instrument meant is the one that gives the serial number and both IDs meant; another
    // that gives the serial number with other IDs is a lookalike, and nothing is written to it.
    // Without it, the instrument meant is known by its serial number alone, and the IDs given
    // with it are taken as its own. From then on, until the target changes, every question holds
    // them too. False as confirmIdentity is.
    bool holdDescription(const QString& userID);
    const CradleAnswer& lastAnswer() const { return lastAnswer_; }

  private:
    enum class Identify { None, Due, Asked };

    void attempt();
    void askSerialNo();
    void finishConnect();
    void identificationFailed();
    void closeForReopen();
    // The question's answer was not the serial number meant: the connection ends.
    void notMeant(CradleAnswer answer);
    // The answer of the question asked just now, held against the serial number meant.
    CradleAnswer judge(int32_t status, int64_t heardBefore) const;
    // Whether a question ended before its answer could be judged: cancelled by the user (told
    // so), or its connection lost meanwhile (the command refused as for an instrument gone).
    bool cutOff(int32_t status);
    // Asks the serial number once: the exchange's status, and the count of answers heard before.
    std::pair<int32_t, int64_t> askSerialOnce();
    // Asks the instrument in the cradle which it is: its user ID and sensor ID first when
    // `described` is given (taken into it), then its serial number, held against the one meant
    // and, when `expected` is given, the IDs against it. True when it is the instrument meant:
    // whatever went out before reached it. Otherwise false, as confirmIdentity is.
    bool ask(const std::optional<Description>& expected, std::optional<Description>* described);

    Exchange& exchange_;
    Events events_;
    int32_t state_ = LinkNone;
    int32_t waitTicks_ = 0;     // since the last connect step
    int64_t connectCount_ = 0;  // accepted connects; tells a wait that its connection has gone
    Identify identify_ = Identify::None;
    QString serialNo_;        // of the instrument connected now
    QString pendingSerial_;   // of the one connecting, or of the one asked before a command
    bool verifying_ = false;  // a command's question for the serial number waits for its answer
    // When the last question was answered with the serial number meant: the frames sent and the
    // tick then, and its connection.
    int64_t confirmedFrames_ = -1, confirmedTick_ = -1, confirmedConnection_ = -1;
    CradleAnswer lastAnswer_;
    // Connect attempts in a row that the instrument answered without its serial number; the
    // tick the last attempt began at, and the one before which no other begins.
    int unidentified_ = 0;
    int64_t attemptStartTick_ = 0;
    int64_t nextAttemptTick_ = 0;
    std::optional<InstrumentIdentity> target_;
    std::optional<InstrumentIdentity> refusedFor_;  // what was connected when a send was refused
    std::optional<QString> targetSensorID_;         // read whole from the target, if it was
    // The target's description, from the question before a write of a new serial number on.
    std::optional<Description> held_;
};

}  // namespace comm
