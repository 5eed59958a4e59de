#pragma once

#include <QString>
#include <cstdint>

namespace comm {

// Which instrument the program talks to: the connection it came on, numbered by the link from 1
// on, and the serial number it gave when it connected. A new connection is a new instrument to
// the program even with the same serial number: it may have recorded, or been changed by another
// program, while it was away.
struct InstrumentIdentity {
    int64_t connection = 0;  // 0: no instrument connected
    QString serialNo;

    bool connected() const { return connection != 0; }
    // The same connection: the serial number only names it (a write may change it).
    bool sameAs(const InstrumentIdentity& other) const {
        return connected() && connection == other.connection;
    }
};

}  // namespace comm
