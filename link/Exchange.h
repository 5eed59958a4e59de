#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "link/WriteJournal.h"
#include "platform/EventPump.h"

namespace comm {

// Owns the one request the link has out at a time: its status, the frame last sent, the retries
// counted against their limit and the time-out armed by every send. There is one way to send a
// request and wait for its answer (sendAndWait): the status is set to what the request waits
// for, the frame goes out (the retries counted anew) and the wait lasts while the status keeps
// that value; the answer, a cancel or the loss of the connection it started on ends it. A late
// answer is asked for again once per time-out until the retries are spent, and then the request
// fails. The exchange never looks at the port: the link puts each frame on the line, says
// whether it may send at all, and which connection it is on.
class Exchange {
  public:
    enum StatusValue : int32_t {
        StatusNone = 0,
        StatusIdle = 2,
        StatusMultiRead = 3,
        StatusSingleRead = 4,
        StatusWrite = 5,
        StatusDone = 6,
        StatusFailed = 7,
        StatusCancelled = 8,
    };
    // What the exchange asks of its link.
    struct Events {
        // Puts a frame on the line; `first` when it is not a retry.
        std::function<void(const QString& frame, bool first)> transmit;
        std::function<void(const QString& line)> log;  // a line of the serial log
        // Whether a write may go to the instrument now: connected, to its target, which the
        // instrument in the cradle, asked right before, says it is. When not, the link has
        // failed the write, and nothing of it was sent.
        std::function<bool()> ready;
        // The connection the link is on, -1 while none is.
        std::function<int64_t()> connection;
        // The late answer of a running request is asked for again: it may still come as well.
        std::function<void()> reasked;
    };
    // Confirmation polls: the pause between two polls, and the ceiling after which the program
    // stops waiting for an instrument that never finishes (in link ticks).
    static constexpr int PollPauseTicks = 3;
    static constexpr int PollCeilingTicks = 5 * 60 * 10;

    explicit Exchange(Events events);

    // The pump the waits go through (the program's event loop unless a test sets one).
    void setPump(platform::EventPump* pump) { pump_ = pump ? pump : &ownPump_; }
    platform::EventPump& pump() const { return *pump_; }

    int32_t status() const { return status_; }
    void setStatus(int32_t status) { status_ = status; }
    // A read or a write waits for its answer.
    bool running() const {
        return status_ == StatusMultiRead || status_ == StatusSingleRead || status_ == StatusWrite;
    }
    // Raised by the host; the wait ends on it, and the next operation lowers it as it starts.
    bool cancelled() const { return cancel_; }
    void setCancel(bool cancel) { cancel_ = cancel; }
    int16_t retries() const { return retry_; }
    void setRetries(int16_t retries) { retry_ = retries; }
    int16_t retryCount() const { return retryCount_; }
    void resetRetries() { retryCount_ = 0; }
    // Counts one more retry; false, nothing counted, once they are spent.
    bool countRetry();
    int16_t timeoutTicks() const { return timeoutTicks_; }
    void setTimeoutTicks(int16_t ticks) { timeoutTicks_ = ticks; }
    const QString& lastFrame() const { return lastFrame_; }
    // Writes sent so far (see uclVyif::WritesSent), and which they were.
    int64_t writesSent() const { return writesSent_; }
    const WriteJournal& journal() const { return journal_; }
    // The instrument meant answered the question for its serial number: every write sent so far
    // reached it (see WriteJournal).
    void writesReceived() { journal_.confirmed(); }
    // Frames put on the line so far: whether anything went out since a moment.
    int64_t framesSent() const { return framesSent_; }
    // Received text taken in so far: whether the instrument said anything since a moment.
    int64_t heard() const { return heard_; }
    void noteHeard() { ++heard_; }
    // Whether anything was heard while the last request waited: answered, acknowledged or not.
    bool lastAnswered() const { return lastAnswered_; }
    // Every link tick ever: the clock of the pauses and ceilings.
    int64_t ticks() const { return ticks_; }

    // Puts `frame` on the line, arms its time-out and logs it; a first send starts the count of
    // retries anew.
    void send(const QString& frame, bool first);
    // The last frame once more, as a retry.
    void resend() { send(lastFrame_, false); }
    // What the acknowledgement of a block of the last request names of it.
    QString ackPrefix() const;
    // Sends the request `body` framed whole and waits while the status keeps `waiting`, calling
    // `each` on every pass; the final status. A wait that neither the answer nor the loss of its
    // connection ended was cancelled.
    int32_t sendAndWait(const QString& body, int32_t waiting,
                        const std::function<void()>& each = {});
    // The same, but the request is not asked for again once its time-out runs out: it fails
    // then. No second copy of its answer can follow it onto the line, into the wait of the next
    // request; an answer refused as garbled is still asked for again at once.
    int32_t askOnce(const QString& body, int32_t waiting);
    // A request that changes the instrument: sent only when the link is ready, and counted.
    int32_t write(const QString& body);
    // Waits `ticks` link ticks, less when cancelled or the connection is gone.
    void pause(int ticks);
    // Writes `body` until `done` holds, pausing between two polls; false when an answer failed,
    // the host cancelled (the cancel lowered), or the ceiling passed.
    bool confirm(const QString& body, const std::function<bool()>& done);

    // One link tick: the clock moves on.
    void clockTick() { ++ticks_; }
    // The time-out of one tick on a connected link: once it runs out, the last request is asked
    // for again (a block of a long read by its refusal), and once the retries are spent the
    // request fails; a cancelled one becomes idle.
    void timeOutTick();

  private:
    void await(int32_t waiting, const std::function<void()>& each);

    Events events_;
    platform::QtEventPump ownPump_;
    platform::EventPump* pump_ = &ownPump_;
    int32_t status_ = StatusNone;
    bool cancel_ = false;
    QString lastFrame_;
    int16_t retry_ = 0;
    int16_t retryCount_ = 0;
    int16_t timeoutTicks_ = 0;
    int16_t timeoutCountdown_ = 0;
    int64_t writesSent_ = 0;
    WriteJournal journal_;
    int64_t framesSent_ = 0;
    int64_t heard_ = 0;
    bool lastAnswered_ = false;
    bool once_ = false;  // the request out is asked once (askOnce)
    int64_t ticks_ = 0;
};

}  // namespace comm
