/*
 * Simulates the instrument's side of the wire. The engine gathers link bytes until an end byte,
 * checks each frame and records its body. It answers a new request through the responder, steps
 * through a multi-block answer on ACK and resends the current block on NAK. Each frame it sends
 * takes the next queued fault, and tick() releases the frames held back as late. FakeSerialPort
 * joins the engine to an in-process port with queued events and modem lines, and PtyInstrument
 * joins it to a pseudo-terminal master.
 */
#include "tests/support/FakeInstrument.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "link/Frame.h"

namespace testsupport {

FakeInstrumentEngine::FakeInstrumentEngine() : responder(connectOnly) {}

std::optional<QStringList> FakeInstrumentEngine::connectOnly(const QString& body) {
    if (body == QLatin1String("RC,R,")) return QStringList{QStringLiteral("RC,R,QM-73")};
    if (body == QLatin1String("IN,R,")) return QStringList{QStringLiteral("IN,R,SN000001")};
    return std::nullopt;
}

void FakeInstrumentEngine::receive(const QByteArray& bytes) {
    inbox_.append(bytes);
    // Several frames can arrive in one chunk, so the loop handles every complete frame. A partial
    // frame stays in inbox_ for the next call.
    for (;;) {
        qsizetype end = -1;
        for (qsizetype i = 0; i < inbox_.size(); ++i)
            if (inbox_[i] == 0x04 || inbox_[i] == 0x17) {
                end = i;
                break;
            }
        if (end < 0) return;
        // The frame runs up to and including its end byte, and any bytes before STX are skipped.
        const QString frame = comm::FrameText(inbox_.left(end + 1));
        inbox_.remove(0, end + 1);
        const qsizetype stx = frame.indexOf(comm::STX);
        // From STX there must be at least nine characters. The body starts five characters after
        // STX and stops four before the end, and the checksum is the two hex characters before the
        // end byte, summed over STX up to them.
        if (stx < 0 || frame.size() - stx < 9) continue;
        const QString body = frame.mid(stx + 5, frame.size() - stx - 9);
        const QString summed = frame.mid(stx, frame.size() - stx - 3);
        // A frame with a wrong checksum gets no answer and is not added to requests.
        if (frame.mid(frame.size() - 3, 2).toInt(nullptr, 16) != comm::FrameChecksum(summed)) {
            ++badRequestChecksums;
            continue;
        }
        requests << comm::NameControlChars(body);
        if (body.endsWith(comm::ACK)) {
            // An ACK of the last block does nothing, and the answer is done.
            if (blockIndex_ + 1 < blocks_.size()) {
                ++blockIndex_;
                sendBlock();
            }
        } else if (body.endsWith(comm::NAK)) {
            // After an unanswered request blocks_ is empty, so a NAK then sends nothing.
            if (blockIndex_ < blocks_.size()) sendBlock();
        } else if (const auto answer = responder ? responder(body) : std::nullopt) {
            // An empty list sends nothing, and a later ACK or NAK finds no block.
            blocks_ = *answer;
            blockIndex_ = 0;
            if (!blocks_.isEmpty()) sendBlock();
        } else {
            blocks_.clear();
        }
    }
}

void FakeInstrumentEngine::sendBlock() {
    // The last block ends with EOT and the others with ETB. A one-block answer is sent as its
    // last.
    const bool last = blockIndex_ + 1 >= blocks_.size();
    send(comm::FrameBytes(comm::BuildFrame(blocks_[blockIndex_], last ? comm::EOT : comm::ETB)));
}

void FakeInstrumentEngine::send(QByteArray frame) {
    // Faults are taken one per frame sent, resends included. An empty queue means None.
    Fault fault;
    if (!faults.empty()) {
        fault = faults.front();
        faults.pop_front();
    }
    switch (fault.kind) {
        case Fault::BadChecksum:
            // Always changes the byte before the end byte: '0' becomes '1' and anything else
            // becomes '0'.
            frame[frame.size() - 2] = frame[frame.size() - 2] == '0' ? '1' : '0';
            break;
        case Fault::Silence:
            return;
        case Fault::Late:
            late_.push_back({fault.amount, frame});
            return;
        case Fault::LateTail: {
            // For example, a 21-byte frame sends 10 bytes now. With pieces 3 the other 11 go as 4,
            // 4 and 3 bytes, due at amount, amount+1 and amount+2 ticks. When pieces outnumber the
            // bytes, the loop stops at the last byte.
            if (deliver) deliver(frame.left(frame.size() / 2));
            const QByteArray rest = frame.mid(frame.size() / 2);
            const int pieces = std::max(1, fault.pieces);
            const qsizetype piece = (rest.size() + pieces - 1) / pieces;
            for (int i = 0; i < pieces && i * piece < rest.size(); ++i)
                late_.push_back({fault.amount + i, rest.mid(i * piece, piece)});
            return;
        }
        case Fault::Truncate:
            frame.chop(fault.amount);
            break;
        case Fault::Garbage:
            frame.prepend("#x?");
            break;
        case Fault::Split: {
            // For example, a 20-byte frame with amount 3 gives pieces of 6 bytes, delivered at
            // once as 6, 6, 6 and 2 bytes.
            const qsizetype piece = std::max<qsizetype>(1, frame.size() / fault.amount);
            for (qsizetype at = 0; at < frame.size(); at += piece)
                if (deliver) deliver(frame.mid(at, piece));
            return;
        }
        case Fault::DropLines:
            if (dropLines) dropLines();
            return;
        case Fault::None:
            break;
    }
    // Only frames sent whole, truncated or garbled count here. Silent, late, split and dropped
    // frames do not.
    sentBytes += frame.size();
    if (deliver) deliver(frame);
}

void FakeInstrumentEngine::tick() {
    for (auto it = late_.begin(); it != late_.end();) {
        // A frame of amount 0 or 1 falls due on the next tick, never at once. Each due frame is
        // erased before it is delivered, in queue order.
        if (--it->ticks <= 0) {
            const QByteArray bytes = it->bytes;
            it = late_.erase(it);
            if (deliver) deliver(bytes);
        } else {
            ++it;
        }
    }
}

// ---- in-process port -----------------------------------------------------------------------

FakeSerialPort::FakeSerialPort() {
    // Dropping the lines only unplugs the cable, and the link sees CTS and DSR go off at the next
    // pollModemLines().
    engine.deliver = [this](const QByteArray& bytes) { inject(bytes); };
    engine.dropLines = [this] { plugged = false; };
}

void FakeSerialPort::inject(const QByteArray& bytes) {
    // Bytes for a closed port are lost.
    if (!open_) return;
    const bool wasEmpty = pending_.isEmpty();
    pending_.append(bytes);
    // Only the move from empty to waiting posts a receive event, so bytes delivered before the
    // link reads come out together in one input().
    if (wasEmpty)
        QMetaObject::invokeMethod(
            this, [this] { emit commEvent(platform::CommEvReceive); }, Qt::QueuedConnection);
}

bool FakeSerialPort::open(QString* error) {
    // A port opens when no single port is set, when it is that port, or when it is listed as
    // another device. openFailure overrides all of these.
    const bool present = onlyPort == 0 || commPort() == onlyPort ||
                         otherAdapters.contains(commPort()) || linesOnDevices.contains(commPort());
    if (!openFailure.isEmpty() || !present) {
        if (error) *error = openFailure.isEmpty() ? QStringLiteral("No such device") : openFailure;
        return false;
    }
    open_ = true;
    ++opens;
    openedPorts.push_back(commPort());
    openedSettings << settings();
    lostReason_.clear();
    return true;
}

void FakeSerialPort::post(int code) {
    QMetaObject::invokeMethod(
        this, [this, code] { emit commEvent(code); }, Qt::QueuedConnection);
}

void FakeSerialPort::fail(const QString& reason) {
    if (!open_) return;
    lostReason_ = reason;
    // Change events are posted for the lines that were on, ahead of the queued close, so the link
    // sees the lines drop before the port is lost.
    if (lines_ & platform::ModemCts) post(platform::CommEvCts);
    if (lines_ & platform::ModemDsr) post(platform::CommEvDsr);
    lines_ = 0;
    QMetaObject::invokeMethod(
        this,
        [this] {
            close();
            emit commEvent(platform::CommEventPortLost);
        },
        Qt::QueuedConnection);
}

void FakeSerialPort::close() {
    // Only a close of an open port is counted. Unread input is dropped either way.
    if (open_) ++closes;
    open_ = false;
    pending_.clear();
}

QByteArray FakeSerialPort::input() {
    QByteArray taken;
    // Taking everything leaves pending_ empty, so the next inject() posts a fresh receive event.
    taken.swap(pending_);
    return taken;
}

void FakeSerialPort::output(const QByteArray& bytes) {
    if (!open_) return;
    // Bytes are counted for every open port, but only a port with the instrument behind it passes
    // them to the engine.
    writtenTo[commPort()] += bytes.size();
    if (instrumentBehind()) engine.receive(bytes);
}

void FakeSerialPort::pollModemLines() {
    if (!open_) return;
    // CTS and DSR are on or off together. Going from on to off posts one event for each.
    const bool on = (plugged && instrumentBehind()) || linesOnDevices.contains(commPort());
    const int lines = on ? platform::ModemCts | platform::ModemDsr : 0;
    const int changed = lines ^ lines_;
    lines_ = lines;
    for (int code : {platform::CommEvCts, platform::CommEvDsr}) {
        const int bit = code == platform::CommEvCts ? platform::ModemCts : platform::ModemDsr;
        if (changed & bit) post(code);
    }
}

// ---- pseudo-terminal -----------------------------------------------------------------------

PtyInstrument::PtyInstrument() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    // On any failure master_ stays -1, so isOpen() is false and no notifier or deliver is set up.
    if (master_ < 0) return;
    if (grantpt(master_) != 0 || unlockpt(master_) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    slavePath_ = QString::fromLocal8Bit(ptsname(master_));
    // Non-blocking reads let readMaster() stop when the master has nothing left.
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    notifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &PtyInstrument::readMaster);
    engine.deliver = [this](const QByteArray& bytes) {
        if (master_ >= 0) (void)::write(master_, bytes.constData(), bytes.size());
    };
}

PtyInstrument::~PtyInstrument() {
    // The notifier goes before the descriptor it watches is closed.
    notifier_.reset();
    if (master_ >= 0) ::close(master_);
}

void PtyInstrument::readMaster() {
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        // Each chunk goes straight to the engine, which keeps partial frames until their end byte
        // comes.
        engine.receive(QByteArray(buffer, n));
    }
}

}  // namespace testsupport
