// Receiving and framing: received text is taken in only while an exchange waits for it, cut
// into frames at their ETB or EOT, and each frame answered once (acknowledged, asked for again,
// or ignored as a copy or a leftover of an earlier request). Text no request waits for is
// dropped, and so is what follows the end of an exchange.
#include "core/ModMain.h"
#include "link/Frame.h"
#include "link/LinkModule.h"
#include "link/LinkTexts.h"
#include "link/uclVyif.h"
#include "runtime/Strings.h"

namespace comm {

namespace {

// Text with no frame start in it is kept only up to this length: it can never become a frame.
constexpr qsizetype MaxUnframedText = 4096;

}  // namespace

void uclVyif::receive(const QString& text, bool infrared) {
    raise([this] { emit StsTransmit(); });
    AnswerSeen = true;
    if (!exchangeRunning()) {
        // The rest of an exchange that has ended (cancelled, failed, a late duplicate) is
        // neither taken in nor answered, so it cannot revive the exchange.
        dropReceived(text);
    } else if (cancel_) {
        status_ = StatusCancelled;
        resetReceiveBuffer();
    } else {
        receiveBuffer_ += text;
        takeFrames();
        if (frameStart_ > 0) {
            receiveBuffer_.remove(0, frameStart_);
            scanPos_ -= frameStart_;
            if (firstCr_ >= 0) firstCr_ -= frameStart_;
            if (firstStx_ >= 0) firstStx_ -= frameStart_;
            frameStart_ = 0;
        }
    }
    if (infrared) raise([this] { emit StsIdle(); });
}

void uclVyif::dropReceived(const QString& text) {
    resetReceiveBuffer();
    noteDiscarded(text);
    // A copy expected of a block already taken has come after its exchange: none is expected
    // any more, in this exchange or the next.
    for (auto* repeats : {&repeats_, &earlierRepeats_})
        for (auto& [frame, count] : *repeats)
            if (count > 0 && text.contains(frame)) --count;
    if (dropLogged_) return;
    dropLogged_ = true;
    WriteLog(core::LoadResText(TextRead, {NameControlChars(text.left(256))}));
    AddLog(QStringLiteral("<<< No request waiting: received data dropped >>>"));
}

void uclVyif::resetReceiveBuffer() {
    noteDiscarded(QStringView(receiveBuffer_).mid(frameStart_));
    receiveBuffer_.clear();
    frameStart_ = scanPos_ = 0;
    firstCr_ = firstStx_ = -1;
}

void uclVyif::noteDiscarded(QStringView text) {
    for (const QChar c : text) {
        if (c == STX)
            restPending_ = true;
        else if (c == ETB || c == EOT)
            restPending_ = false;
    }
}

qsizetype uclVyif::scanToTerminator() {
    const QChar* data = receiveBuffer_.constData();
    const qsizetype n = receiveBuffer_.size();
    for (qsizetype i = scanPos_; i < n; ++i) {
        const QChar c = data[i];
        if (c == ETB || c == EOT) {
            scanPos_ = i;
            return i;
        }
        if (c == CR) {
            if (firstCr_ < 0) firstCr_ = i;
        } else if (c == STX) {
            if (firstStx_ < 0) firstStx_ = i;
        }
    }
    scanPos_ = n;
    return -1;
}

QString uclVyif::startlessFrameText() const {
    // Only a frame whose start a send discarded has a rest; and only a request sent again
    // makes that rest one of an answer asked for again.
    if (!restPending_)
        return QStringLiteral("<<< The end of a frame without its beginning: dropped >>>");
    if (reasked_ > 0 || retryCount_ > 0)
        return QStringLiteral("<<< The rest of an answer already asked for again: dropped >>>");
    return QStringLiteral("<<< The rest of an answer whose beginning was dropped: dropped >>>");
}

bool uclVyif::takeRepeat(const QString& frame) {
    for (auto* repeats : {&repeats_, &earlierRepeats_}) {
        for (auto& [text, count] : *repeats) {
            if (count > 0 && text == frame) {
                --count;
                return true;
            }
        }
    }
    return false;
}

QString uclVyif::ackPrefix() const {
    return rt::Mid(lastFrame_, 6, lastFrame_.contains(QLatin1String("IH")) ? 7 : 5);
}

void uclVyif::takeFrames() {
    while (exchangeRunning()) {
        const qsizetype end = scanToTerminator();
        if (end < 0) {
            // A CR inside a frame whose terminator has not come yet: wait for the rest.
            if (firstCr_ < 0 || (firstStx_ >= 0 && firstStx_ < firstCr_)) {
                if (firstStx_ < 0 && receiveBuffer_.size() - frameStart_ > MaxUnframedText) {
                    frameStart_ = scanPos_ = receiveBuffer_.size();
                    firstCr_ = -1;
                }
                return;
            }
            if (restPending_) {
                // The rest of an answer whose start a send discarded, in pieces: dropped up to
                // the next frame start. Its block has been asked for again already.
                const qsizetype next = firstStx_ >= 0 ? firstStx_ : receiveBuffer_.size();
                WriteLog(core::LoadResText(TextRead, {NameControlChars(receiveBuffer_.mid(
                                                         frameStart_, next - frameStart_))}));
                frameStart_ = scanPos_ = next;
                firstCr_ = firstStx_ = -1;
                continue;
            }
            // A line ended with no frame in it: the answer was garbled, ask again.
            if (retryCount_ >= retry_) {
                status_ = StatusFailed;
                break;
            }
            ++retryCount_;
            if (retryCount_ > 1) {
                const int16_t count = retryCount_;
                raise([this, count] { emit ConnectRetry(count); });
            }
            DataSend(lastFrame_, false);
            continue;
        }
        const bool started = firstStx_ >= 0;
        QString frame = receiveBuffer_.mid(frameStart_, end + 1 - frameStart_);
        frameStart_ = scanPos_ = end + 1;
        firstCr_ = firstStx_ = -1;
        WriteLog(core::LoadResText(TextRead, {NameControlChars(frame)}));
        // The end of a frame whose start a send discarded: no answer can be read from it, and
        // asking again would only bring yet another copy of a block already on its way.
        if (!started) {
            AddLog(startlessFrameText());
            restPending_ = false;
            continue;
        }
        // A block asked for again because it was late, and then received both late and as
        // asked: taken once, answered once.
        if (takeRepeat(frame)) {
            AddLog(QStringLiteral("<<< A block received twice: taken once >>>"));
            continue;
        }
        const QString received = frame;
        const QChar terminator = frame.back();
        switch (ParseResponse(frame)) {
            case Verdict::Accepted:
                if (reasked_ > 0) repeats_.push_back({received, reasked_});
                if (terminator == EOT) {
                    status_ = StatusDone;
                    advanceConnect();
                } else
                    DataSend(BuildFrame(ackPrefix() + ACK, ETB), true);
                break;
            case Verdict::Foreign:
                break;
            case Verdict::Fatal:
                status_ = StatusFailed;
                break;
            case Verdict::Refused:
                if (retryCount_ >= retry_) {
                    status_ = StatusFailed;
                } else {
                    ++retryCount_;
                    if (status_ == StatusSingleRead || status_ == StatusWrite)
                        DataSend(lastFrame_, false);
                    else
                        DataSend(BuildFrame(ackPrefix() + NAK, ETB), false);
                }
                break;
        }
    }
    // What follows the end of the exchange is not for it.
    resetReceiveBuffer();
}

}  // namespace comm
