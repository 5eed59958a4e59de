// The serial log's lines: handed to the log writer while the host gives the log a file number.
#include "link/SerialLogLines.h"

#include "core/SerialLog.h"

namespace comm {

QString SerialLogLines::path() const {
    return path_.isEmpty() ? core::SerialLogPath() : path_;
}

void SerialLogLines::add(const QString& text) const {
    if (fileNo_ < 1) return;
    core::AppendLogLine(path(), text);
}

}  // namespace comm
