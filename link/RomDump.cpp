// The memory dump read: its request sent and its answer blocks handed to the dump list as they
// arrive, the list's pages written to the list file on a thread of their own, which syncs and
// closes it before the read is told done. A list file that cannot be written, synced or closed
// ends the read, and the caller is told why.

#include <QElapsedTimer>
#include <QScopeGuard>

#include "core/ModMain.h"
#include "link/DumpListWriter.h"
#include "link/Frame.h"
#include "link/LinkTexts.h"
#include "link/uclVyif.h"
#include "platform/OffWindowFile.h"
#include "platform/Waiting.h"
#include "runtime/Format.h"
#include "runtime/RuntimeError.h"

namespace comm {

QString uclVyif::FormatDumpLine(const QString& digits) {
    return RomDumpList::FormatLine(digits);
}

// One answer block of a dump read: field 1 the block number, field 3 the data.
bool uclVyif::parseDump() {
    romDump_.take(token(1), token(3));
    return true;
}

bool uclVyif::GetRomDump(const QString& fileName, const QString& cmd) {
    if (!linkReady()) return false;
    AddLog(platform::LoadResText(TextDumpStarted, {NowText()}));
    QElapsedTimer started;
    started.start();
    // The pages go to the file on a thread of their own as they arrive: the receive path never
    // waits for a disk. A page the file refuses ends the read at the next one.
    platform::OffWindowFile<DumpListWriter> list;
    list.make(fileName);
    const auto release = qScopeGuard([this] { romDump_.end(); });
    // Every page handed on is written and the file synced and closed, or one of them was
    // refused; the window waits with its events. A list that could not be written whole, or
    // kept on the disk, fails the read, however far it had come.
    const auto written = [this, &list] {
        platform::RunOffWindowThread([&list] { list->finish(); });
        if (const QString failed = list->failure(); !failed.isEmpty()) {
            exchange_.setStatus(StatusFailed);
            throw rt::RuntimeError(rt::ErrPathAccess, failed);
        }
    };
    DumpListWriter& writer = *list;
    romDump_.begin({[&writer](const QByteArray& page) { writer.write(page); },
                    [&writer] { return writer.failure(); }},
                   cmd);

    operationOk_ = true;
    exchange_.setCancel(false);
    exchange_.sendAndWait(cmd + QStringLiteral(",R,"), StatusMultiRead);
    // The read ended when the list could not be written (Status 7); the caller learns why.
    romDump_.raiseFailure();

    romDump_.finish(ElapsedText(started.elapsed()));
    written();
    list.end();
    if (exchange_.status() == StatusDone && operationOk_) return true;
    exchange_.setStatus(StatusIdle);
    return false;
}

}  // namespace comm
