#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "link/ConnectSequence.h"
#include "link/DumpRead.h"
#include "link/Exchange.h"
#include "link/FrameReceiver.h"
#include "link/LogBlocks.h"
#include "link/ServicePolls.h"
#include "link/SettingAnswers.h"

namespace comm {

// Owns the text received for the request that waits (its FrameReceiver). Received text is taken
// in only while an exchange waits for it, cut into frames, and each frame answered once:
// acknowledged, asked for again, or ignored as the answer to another request. Text no request
// waits for is dropped, and so is what follows the end of an exchange. A frame's answer goes to
// the taker of its key: the connect sequence, a log's blocks, the dump read, the services' polls
// or the settings' answers. Nothing a taker raises leaves the receive path: the answer is
// refused and asked for again, or, when the dump list cannot be written, the exchange ends.
class FrameIntake {
  public:
    // What the intake tells its link.
    struct Events {
        std::function<void(const QString& line)> log;  // a line of the serial log
        std::function<void()> transmitting;            // text came in: the line is busy
        std::function<void()> idle;                    // the infrared link's text was taken
        std::function<void(int16_t count)> retrying;   // a garbled answer is asked again
    };
    // Where the answers go.
    struct Takers {
        ConnectSequence& connect;
        LogBlocks& blocks;
        DumpRead& dump;
        ServicePolls& services;
        SettingAnswers& settings;
    };

    FrameIntake(Exchange& exchange, Takers takers, Events events);

    FrameReceiver& receiver() { return receiver_; }
    // Text received on the port that carries the link (`infrared`: the infrared one).
    void receive(const QString& text, bool infrared);

  private:
    using Verdict = FrameReceiver::Verdict;

    // Cuts the complete frames out of the received text and answers each, while an exchange
    // runs.
    void takeFrames();
    // Opens one received frame's envelope and hands the data to the taker of its answer key.
    Verdict respond(const QString& frame);
    bool route(const FrameReceiver::Answer& answer);

    Exchange& exchange_;
    Takers takers_;
    Events events_;
    FrameReceiver receiver_;
};

}  // namespace comm
