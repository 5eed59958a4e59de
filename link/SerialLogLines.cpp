// The serial log: a diagnostic record of every frame and line event, written only while the
// host gives it a file number. A line that cannot be written never stops the link.
#include "core/ModMain.h"
#include "core/SerialLog.h"
#include "link/Frame.h"
#include "link/uclVyif.h"
#include "runtime/RuntimeError.h"

namespace comm {

void uclVyif::AddLog(const QString& vData) {
    WriteLog(vData);
}

void uclVyif::WriteLog(const QString& text) {
    if (serialFileNo_ < 1) return;
    // The log is a diagnostic record: a line that cannot be written must not stop the link in
    // the middle of a download. The failure is reported once until the log works again.
    try {
        core::AppendLogLine(serialLogPath(), text);
        logFailed_ = false;
    } catch (const rt::RuntimeError& e) {
        if (!logFailed_) qWarning("Communication log: %s", qPrintable(e.description()));
        logFailed_ = true;
    }
}

void uclVyif::logLineError(int textId) {
    WriteLog(core::LoadResText(textId, {NowText()}));
}

}  // namespace comm
