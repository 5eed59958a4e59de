#pragma once

#include <QString>

namespace comm {

// What the instrument in the cradle answered when the program asked it for its serial number on
// a command's connection: right before each request that changes it, and right after each part
// of a download was read. Only the instrument meant lets the command go on. Every other answer
// ends the command there, and the connection as a lost line does; each is told as it is: another
// instrument by the serial number it gave, one that answers without a serial number that can be
// read, or not in time, as one that does not identify itself (never as a lost line), a line that
// dropped as gone, a cancel as a cancel.
struct CradleAnswer {
    enum Kind {
        Meant,      // the serial number the command's instrument goes by
        Another,    // another serial number, given in time
        NoSerial,   // an answer in time, but none that gives a serial number
        NotInTime,  // no answer within the time-out (silent, or too late)
        LineLost,   // the connection ended before an answer came (or before it was asked)
        Cancelled,  // the user cancelled while it waited
        // The serial number meant, given from the question before a write of a new serial
        // number on, by an instrument whose user ID or sensor ID is not that of the instrument
        // meant: another one that gives its number, or that took the new one (see
        // ConnectSequence::holdDescription).
        Lookalike,
    };
    Kind kind = LineLost;
    QString serialNo;  // as given, for Another and Lookalike

    // The instrument was asked, and it ended the connection: it is in the cradle still.
    bool inCradle() const {
        return kind == Another || kind == NoSerial || kind == NotInTime || kind == Lookalike;
    }
    // Another instrument gave a serial number (its own, or the one a command wrote to it).
    bool another() const { return kind == Another || kind == Lookalike; }
};

}  // namespace comm
