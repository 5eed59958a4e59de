#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "runtime/RuntimeError.h"

namespace comm {

// The list of one memory dump read: the answer blocks' bytes gathered sixteen to a line and
// written a page of sixteen lines at a time, between the list's header and its total time, as
// the answers arrive. A line short of sixteen bytes, and the last page, are filled with FF
// bytes. The pages go to a sink (the list file's writer); once it has refused a page, the next
// one raises FileError, and the failure is kept for the read to raise after its wait.
class RomDumpList {
  public:
    // Where the pages go: handed on in order; the first refusal's description ("" while none).
    struct Sink {
        std::function<void(const QByteArray& page)> write;
        std::function<QString()> failure;
    };
    // What the list tells its link.
    struct Events {
        std::function<void(const QString& text)> pageWritten;  // "Get Dump 000000-0000FF"
    };
    // A failure of the list file, as opposed to a fault of the answer.
    struct FileError : rt::RuntimeError {
        using rt::RuntimeError::RuntimeError;
    };

    explicit RomDumpList(Events events) : events_(std::move(events)) {}

    // The part of a list line after its address: the 16 bytes in hex and as characters.
    static QString FormatLine(const QString& digits);

    // A read of memory area `cmd` starts: its header goes to `sink`, and so will its pages.
    void begin(Sink sink, const QString& cmd);
    // One answer block: its number (field 1) and its data in hex (field 3). A block with no
    // data or no number is passed over.
    void take(const QString& number, QString data);
    // The read's answer has ended: the last page, filled, and the total time `elapsed`.
    void finish(const QString& elapsed);
    // The read is over: nothing more goes to its sink.
    void end() { sink_ = {}; }
    // Keeps the failure that ended the read; raises it, once, after the read's wait.
    void fail(const FileError& error) { error_ = error; }
    void raiseFailure();

  private:
    void writePage();
    void write(const QString& text);

    Events events_;
    Sink sink_;  // while a read runs
    std::array<QString, 17> data_;
    std::array<int32_t, 17> address_{};
    int16_t lineCount_ = 0;
    std::optional<rt::RuntimeError> error_;
};

}  // namespace comm
