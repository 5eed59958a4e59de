#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/SerialPort.h"

namespace comm {

// Owns which serial port the link has open. The port kept is the one on which the instrument
// answered; until then every adapter of the instrument's kind is a candidate on trial, the one
// the host chose at the start included:
// - a trial ends once the link has stayed idle on it for a connect interval. When the
//   instrument was asked and did not answer, the candidate is closed and tried again only after
//   a pause that grows with each failed trial (up to about a minute), or at once when it is
//   plugged in again. When nothing was asked (its lines stayed off), it stays open unless
//   another candidate is due, so an instrument set in its cradle connects at once;
// - a kept port on which the link has been idle for some intervals gives way to the search:
//   the instrument may have moved to another cradle, or answers again after a pause. While
//   other candidates are plugged in, a connected instrument that is asked nothing for some
//   intervals is asked whether it is still there, since a cradle's lines may stay on without it;
// - the instrument's port that goes away (the adapter pulled, or not there when the link opens
//   it again) is told once, and the search goes on until the instrument answers again: the port
//   on which it answered, or the only adapter of its kind there was; another candidate that
//   goes while on trial is a trial that failed, told to nobody.
// Nothing is opened without a candidate: no adapter, no port.
class PortKeeper {
  public:
    // What the keeper tells its link.
    struct Events {
        std::function<void(const QString& line)> log;     // a line of the serial log
        std::function<void(const QString& reason)> lost;  // the port in use is gone
        std::function<void()> reopened;                   // the instrument answered again
        std::function<void(bool there)> presence;         // an adapter is there, or none is
    };
    // Where the instrument's adapter may be: the port numbers of the adapters of its kind now
    // plugged in, in the finder's order; and how the port is made ready to open one of them
    // (its number and the instrument's line settings).
    struct Search {
        std::function<std::vector<int>()> candidates;
        std::function<void(int port)> select;
    };
    // Ticks between two look-ups: the spacing of the connect attempts.
    static constexpr int IntervalTicks = 13;
    // The longest pause before a candidate that failed its trials is tried again.
    static constexpr int LongestPauseTicks = 600;
    // Idle intervals after which a kept port gives way; quiet ones after which it is probed.
    static constexpr int GiveWayIntervals = 3;
    // The longest trial: a device whose lines come and go cannot hold the search.
    static constexpr int LongestTrialTicks = 10 * IntervalTicks;

    PortKeeper(platform::SerialPort& serial, Events events);

    // Without a search, the port is opened under the number it holds and kept.
    void setSearch(Search search) { search_ = std::move(search); }
    bool hasSearch() const { return static_cast<bool>(search_.candidates); }

    // Opens the port the host chose. It is on trial until the instrument answers (kept at once
    // without a search). A port that does not open is logged (the reason is kept for the host
    // to tell) and looked for from then on.
    bool open();
    // The host chose no port: the candidates are looked up now, and one is tried.
    void look();
    // Opens the port again after the link closed it for a moment; false when it is not there
    // (the link then tells the keeper that it is gone).
    bool reopen();
    // The host closes the port: nothing is looked for any more.
    void close();
    // The port is gone, for `reason`: it went away under the link (and has closed itself), or
    // it did not open again. Told once until the instrument answers again; the search goes on.
    void gone(const QString& reason);
    // What the link is doing on the port.
    enum class Activity {
        Idle,   // no instrument connected or connecting
        Quiet,  // connected, nothing asked
        Busy,   // connecting, or an exchange runs
    };
    // What the keeper asks of the link after a tick.
    enum class Request {
        Nothing,
        StopConnecting,  // the port was given up while the link still connected on it
        Probe,           // ask the connected instrument whether it is still there
    };
    // One link tick.
    Request tick(Activity activity);
    // The instrument answered on the port: it is kept.
    void instrumentAnswered();
    // The instrument's lines dropped on the open port (it was taken from its cradle).
    void linesDropped() { noResponseTold_ = false; }
    // Whether an unanswered connect sequence is news for the user: once until something changes
    // (the instrument answered, a loss, the host opening the port, the lines dropping), and
    // only once no other adapter of the kind is left where the instrument may answer.
    bool noResponseIsNews();

    // True while the port is looked for, or a candidate is on trial.
    bool searching() const { return state_ == State::Searching || state_ == State::Trial; }
    // An adapter of the kind is there: a port is open, or an adapter is plugged in whose last
    // opening did not fail (and none has gone since the last look-up).
    bool adapterThere() const { return there_; }
    // Why the last opening failed ("" after one that succeeded, or when none was tried).
    QString lastOpenError() const { return lastOpenError_; }

  private:
    enum class State {
        Closed,     // closed by the host: nothing to look for
        Kept,       // open: the instrument answered on it
        Searching,  // closed: the candidates are looked up once per interval
        Trial,      // a candidate is open; kept once the instrument answers on it
    };
    struct Candidate {
        int failures = 0;       // failed trials in a row
        int64_t due = 0;        // the tick from which it may be tried
        size_t order = 0;       // its place in the finder's list
        bool unopened = false;  // its last opening failed
    };

    bool openPort(bool quiet);
    void lookUp();
    // Asks the finder; forgets candidates no longer plugged in and takes new ones as due.
    // False when the finder failed.
    bool refresh();
    // Whether an adapter of the kind is there: the port open, or a candidate that opens.
    bool present() const;
    // The due candidate after `lastTried_` in the finder's order, or 0.
    int nextDue(int except) const;
    void startTrial(int port);
    // Ends the trial (or gives up the kept port): closed, and the search tries the next one.
    void giveWay(bool failed);
    void setThere(bool there);
    void log(const QString& line);

    platform::SerialPort& serial_;
    Events events_;
    Search search_;
    State state_ = State::Closed;
    std::map<int, Candidate> candidates_;
    int current_ = 0;             // the candidate open or on trial (0: the host's own port)
    int lastTried_ = 0;           // where the round of candidates goes on
    int64_t now_ = 0;             // ticks since construction
    int countdown_ = 0;           // ticks to the next look-up
    int idleTicks_ = 0;           // of the link on the open port
    int trialTicks_ = 0;          // of the present trial
    bool asked_ = false;          // the link asked the candidate on trial for the instrument
    bool opening_ = false;        // an opening runs (its wait lets ticks through)
    bool failureLogged_ = false;  // one log line for the failed openings of one search
    bool lossTold_ = false;       // a loss has been told and the instrument has not answered since
    bool noResponseTold_ = false;
    bool there_ = false;
    QString lastOpenError_;
};

}  // namespace comm
