// Sending a request: the frame goes out whole on the port that carries the link, arms its
// time-out and is logged; an operation then waits for its answer through the event pump, the
// wait ending as the answer, a cancel or the loss of the connection decides.
#include "core/ModMain.h"
#include "link/Frame.h"
#include "link/LinkModule.h"
#include "link/LinkTexts.h"
#include "link/uclVyif.h"

namespace comm {

bool uclVyif::exchangeRunning() const {
    return status_ == StatusMultiRead || status_ == StatusSingleRead || status_ == StatusWrite;
}

void uclVyif::DataSend(const QString& datas, bool initFlag) {
    receiver_.sent(datas, initFlag);
    if (infraredCarriesLink())
        infrared_.output(datas);
    else
        serial_.output(FrameBytes(datas));
    raise([this] { emit StsTransmit(); });
    AnswerSeen = false;
    lastFrame_ = datas;
    timeoutCountdown_ = timeoutTicks_;
    if (initFlag) retryCount_ = 0;
    AddLog(platform::LoadResText(TextWrite, {NameControlChars(datas)}));
}

void uclVyif::awaitAnswer(int32_t waiting, const std::function<void()>& each) {
    const int64_t connection = connectCount_;
    const auto lost = [this, connection] { return !Connected() || connectCount_ != connection; };
    pump_->waitWhile([&] {
        if (each) each();
        return status_ == waiting && !cancel_ && !lost();
    });
    // A lost connection fails the exchange whatever came before it in the same pass of events:
    // the operation cannot know what the instrument did.
    if (lost())
        status_ = StatusFailed;
    else if (status_ == waiting)
        status_ = StatusCancelled;
    // Cancel stays set: the caller reads it to tell a cancel from a failure, and the next
    // operation lowers it when it starts.
}

}  // namespace comm
