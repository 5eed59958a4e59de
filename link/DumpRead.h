#pragma once

#include <QString>
#include <functional>

#include "link/Exchange.h"
#include "link/FrameReceiver.h"
#include "link/RomDumpList.h"

namespace comm {

// Owns the list of the memory dump being read. Its request is sent and its answer blocks are
// handed to the list as they arrive; the list's pages are written to the list file on a thread
// of their own, which syncs and closes it before the read is told done. A list file that
// cannot be written, synced or closed ends the read, and the caller is told why.
class DumpRead {
  public:
    // What the read asks of its link and tells it.
    struct Events {
        std::function<void(const QString& line)> log;  // a line of the serial log
        // Whether a request may go out (see ConnectSequence::ready).
        std::function<bool()> ready;
        std::function<void(const QString& text)> pageWritten;  // "Get Dump 000000-0000FF"
    };

    // `operationOk`: the link's word on the last operation (see InstrumentReads).
    DumpRead(Exchange& exchange, bool& operationOk, Events events);

    // Reads memory area `cmd` ("EP", "EF", "ES") into the list file `fileName`.
    bool read(const QString& fileName, const QString& cmd);
    // One answer block of the read: field 1 the block number, field 3 the data.
    bool take(const FrameReceiver::Answer& answer);
    // The list file refused a page: the read ends, and is told why once its wait is over.
    void fail(const RomDumpList::FileError& error) { list_.fail(error); }

  private:
    Exchange& exchange_;
    bool& operationOk_;
    Events events_;
    RomDumpList list_;
};

}  // namespace comm
