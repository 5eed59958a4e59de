// Received text cut into frames, and a frame's envelope opened: see FrameReceiver.h. The
// receiver keeps what it has searched already, so text that comes a byte at a time is scanned
// once, and drops the front it has cut off as more text comes.
#include "link/FrameReceiver.h"

#include "core/ModMain.h"
#include "link/Frame.h"
#include "link/LinkTexts.h"
#include "runtime/Strings.h"

namespace comm {

void FrameReceiver::log(const QString& line) const {
    if (events_.log) events_.log(line);
}

void FrameReceiver::append(const QString& text) {
    if (frameStart_ > 0) {
        buffer_.remove(0, frameStart_);
        scanPos_ -= frameStart_;
        if (firstCr_ >= 0) firstCr_ -= frameStart_;
        if (firstStx_ >= 0) firstStx_ -= frameStart_;
        frameStart_ = 0;
    }
    buffer_ += text;
}

void FrameReceiver::drop(const QString& text) {
    reset();
    noteDiscarded(text);
    // A copy expected of a block already taken has come after its exchange: none is expected
    // any more, in this exchange or the next.
    for (auto* repeats : {&repeats_, &earlierRepeats_})
        for (auto& [frame, count] : *repeats)
            if (count > 0 && text.contains(frame)) --count;
    if (dropLogged_) return;
    dropLogged_ = true;
    log(platform::LoadResText(TextRead, {NameControlChars(text.left(256))}));
    log(QStringLiteral("<<< No request waiting: received data dropped >>>"));
}

void FrameReceiver::reset() {
    noteDiscarded(QStringView(buffer_).mid(frameStart_));
    buffer_.clear();
    frameStart_ = scanPos_ = 0;
    firstCr_ = firstStx_ = -1;
}

void FrameReceiver::sent(const QString& frame, bool newRequest) {
    reset();
    if (newRequest) {
        reasked_ = 0;
        if (frame.endsWith(EOT)) {
            earlierRepeats_.clear();
            for (const auto& repeat : repeats_)
                if (repeat.second > 0) earlierRepeats_.push_back(repeat);
            repeats_.clear();
        }
    }
    dropLogged_ = false;
}

void FrameReceiver::accepted(const QString& frame) {
    if (reasked_ > 0) repeats_.push_back({frame, reasked_});
}

void FrameReceiver::lineGone() {
    reset();
    restPending_ = false;
}

void FrameReceiver::noteDiscarded(QStringView text) {
    for (const QChar c : text) {
        if (c == STX)
            restPending_ = true;
        else if (c == ETB || c == EOT)
            restPending_ = false;
    }
}

qsizetype FrameReceiver::scanToTerminator() {
    const QChar* data = buffer_.constData();
    const qsizetype n = buffer_.size();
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

QString FrameReceiver::startlessFrameText(bool resent) const {
    // Only a frame whose start a send discarded has a rest; and only a request sent again
    // makes that rest one of an answer asked for again.
    if (!restPending_)
        return QStringLiteral("<<< The end of a frame without its beginning: dropped >>>");
    if (reasked_ > 0 || resent)
        return QStringLiteral("<<< The rest of an answer already asked for again: dropped >>>");
    return QStringLiteral("<<< The rest of an answer whose beginning was dropped: dropped >>>");
}

bool FrameReceiver::takeRepeat(const QString& frame) {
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

FrameReceiver::Piece FrameReceiver::next(bool resent) {
    for (;;) {
        const qsizetype end = scanToTerminator();
        if (end < 0) {
            // A CR inside a frame whose terminator has not come yet: wait for the rest.
            if (firstCr_ < 0 || (firstStx_ >= 0 && firstStx_ < firstCr_)) {
                if (firstStx_ < 0 && buffer_.size() - frameStart_ > MaxUnframedText) {
                    frameStart_ = scanPos_ = buffer_.size();
                    firstCr_ = -1;
                }
                return {};
            }
            if (!restPending_) return {Piece::Kind::Garbled, {}};
            // The rest of an answer whose start a send discarded, in pieces: dropped up to the
            // next frame start. Its block has been asked for again already.
            const qsizetype next = firstStx_ >= 0 ? firstStx_ : buffer_.size();
            log(platform::LoadResText(
                TextRead, {NameControlChars(buffer_.mid(frameStart_, next - frameStart_))}));
            frameStart_ = scanPos_ = next;
            firstCr_ = firstStx_ = -1;
            continue;
        }
        const bool started = firstStx_ >= 0;
        QString frame = buffer_.mid(frameStart_, end + 1 - frameStart_);
        frameStart_ = scanPos_ = end + 1;
        firstCr_ = firstStx_ = -1;
        log(platform::LoadResText(TextRead, {NameControlChars(frame)}));
        // The end of a frame whose start a send discarded: no answer can be read from it, and
        // asking again would only bring yet another copy of a block already on its way.
        if (!started) {
            log(startlessFrameText(resent));
            restPending_ = false;
            continue;
        }
        // A block asked for again because it was late, and then received both late and as
        // asked: taken once, answered once.
        if (takeRepeat(frame)) {
            log(QStringLiteral("<<< A block received twice: taken once >>>"));
            continue;
        }
        return {Piece::Kind::Frame, std::move(frame)};
    }
}

FrameReceiver::Answer FrameReceiver::open(QString frame, const QString& request,
                                          bool bareAnswer) const {
    Answer answer;
    // A frame too short to carry a checksum fails the check instead of breaking the parser.
    bool sumOk = frame.size() >= 3;
    if (sumOk) {
        bool hexOk = false;
        const int given = rt::Mid(frame, static_cast<int>(frame.size()) - 2, 2).toInt(&hexOk, 16);
        sumOk =
            hexOk && given == FrameChecksum(rt::Left(frame, static_cast<int>(frame.size()) - 3));
    }
    if (!sumOk) {
        log(QStringLiteral("<<< Check SUM error >>>"));
        return answer;
    }
    // The key with its comma and no field (14 characters) is the whole of an answer only to the
    // request for the serial number: one that gives none, which asking again would not change.
    if (frame.size() < 15 && !(bareAnswer && frame.size() == 14)) {
        log(QStringLiteral("<<< Format error >>>"));
        return answer;
    }
    answer.resultChar = frame.at(10);
    frame.replace(CR, QLatin1Char(','));
    QString data = core::StripControlChars(frame);
    data = data.mid(4, data.size() - 6);
    answer.key = data.left(4);
    // Only the answer to the request that waits may end it: a late duplicate of an earlier
    // answer, or the answer of the live-reading poll, would otherwise pass for it.
    const QString expected = rt::Mid(request, 6, 4);
    if (answer.key != expected) {
        log(QStringLiteral("<<< Answer %1 is not for the request %2: ignored >>>")
                .arg(answer.key, expected));
        answer.verdict = Verdict::Foreign;
        return answer;
    }
    // The fields are split here, with no limit on their number: a block carries as many record
    // lines as the instrument puts in it.
    answer.fields = data.mid(5).split(QLatin1Char(','), Qt::SkipEmptyParts);
    answer.frame = std::move(frame);
    answer.verdict = Verdict::Accepted;
    return answer;
}

}  // namespace comm
