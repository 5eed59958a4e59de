// The memory dump read: its request, its blocks handed to the list, and the list file written
// off the window thread.
#include "link/DumpRead.h"

#include <QElapsedTimer>
#include <QScopeGuard>

#include "link/DumpListWriter.h"
#include "link/Frame.h"
#include "link/LinkTexts.h"
#include "platform/OffWindowFile.h"
#include "platform/StringTable.h"
#include "platform/Waiting.h"
#include "runtime/RuntimeError.h"

namespace comm {

DumpRead::DumpRead(Exchange& exchange, bool& operationOk, Events events)
    : exchange_(exchange),
      operationOk_(operationOk),
      events_(std::move(events)),
      list_({[this](const QString& text) { events_.pageWritten(text); }}) {}

bool DumpRead::take(const FrameReceiver::Answer& answer) {
    list_.take(answer.field(1), answer.field(3));
    return true;
}

bool DumpRead::read(const QString& fileName, const QString& cmd) {
    if (!events_.ready()) return false;
    events_.log(platform::LoadResText(TextDumpStarted, {NowText()}));
    QElapsedTimer started;
    started.start();
    // The pages go to the file on a thread of their own as they arrive: the receive path never
    // waits for a disk. A page the file refuses ends the read at the next one.
    platform::OffWindowFile<DumpListWriter> list;
    list.make(fileName);
    const auto release = qScopeGuard([this] { list_.end(); });
    // Every page handed on is written and the file synced and closed, or one of them was
    // refused; the window waits with its events. A list that could not be written whole, or
    // kept on the disk, fails the read, however far it had come.
    const auto written = [this, &list] {
        platform::RunOffWindowThread([&list] { list->finish(); });
        if (const QString failed = list->failure(); !failed.isEmpty()) {
            exchange_.setStatus(Exchange::StatusFailed);
            throw rt::RuntimeError(rt::ErrPathAccess, failed);
        }
    };
    DumpListWriter& writer = *list;
    list_.begin({[&writer](const QByteArray& page) { writer.write(page); },
                 [&writer] { return writer.failure(); }},
                cmd);

    operationOk_ = true;
    exchange_.setCancel(false);
    exchange_.sendAndWait(cmd + QStringLiteral(",R,"), Exchange::StatusMultiRead);
    // The read ended when the list could not be written (Status 7); the caller learns why.
    list_.raiseFailure();

    list_.finish(ElapsedText(started.elapsed()));
    written();
    list.end();
    if (exchange_.status() == Exchange::StatusDone && operationOk_) return true;
    exchange_.setStatus(Exchange::StatusIdle);
    return false;
}

}  // namespace comm
