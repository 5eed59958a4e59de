// The serial log: a diagnostic record of every frame and line event, written only while the
// host gives it a file number. A line is handed to the log writer and the link goes on at once,
// from inside its tick and receive handlers too: a slow disk never holds an exchange, and a
// line that cannot be written never stops the link (the writer tells the failure).
#include "core/ModMain.h"
#include "core/SerialLog.h"
#include "link/Frame.h"
#include "link/uclVyif.h"

namespace comm {

void uclVyif::AddLog(const QString& text) {
    if (serialFileNo_ < 1) return;
    core::AppendLogLine(serialLogPath(), text);
}

void uclVyif::logLineError(int textId) {
    AddLog(platform::LoadResText(textId, {NowText()}));
}

}  // namespace comm
