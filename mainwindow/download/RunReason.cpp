/*
 * Builds the status text telling why an automatic run ended or failed. RunEndReason first handles
 * an instrument found still on or unreadable after a power-off. Otherwise it works out the run's
 * fate from the link's last cradle answer and hands it to RunLostReason. That chooses between a
 * text about another instrument, no serial number or no timely answer in the cradle, and a text
 * about a lost instrument, perhaps replaced by another one now connected. RunFailure prefers the
 * end reasons and falls back on the run's red status lines.
 */
#include "mainwindow/download/RunReason.h"

#include "core/ModMain.h"
#include "link/ShownSerialNo.h"
#include "mainwindow/common/StatusLog.h"

namespace download {

namespace {

enum Text : int {
    TextLostNotErased = 5995,
    TextLostNotErasedAnotherConnected = 5996,
    TextLostErased = 5983,
    TextLostErasedAnotherConnected = 5984,
    TextAnotherInCradle = 5913,
    TextNoSerialInCradle = 5914,
    TextNotInTimeInCradle = 5915,
    TextNotErased = 5927,
    TextErased = 5928,
    TextEraseInGap = 5772,
    TextEraseInGapNoSerial = 5773,
    TextPowerOffInGapErased = 5774,
    TextPowerOffInGap = 5775,
    TextStillOn = 5776,
    TextStillOnErased = 5778,
    TextStillOnNotErased = 5779,
    TextUnreadable = 5811,
    TextUnreadableErased = 5812,
    TextUnreadableNotErased = 5813,
};

// What became of the run's instrument, after what the instrument in the cradle answered.
QString fateText(const RunFate& fate, const comm::CradleAnswer& answer) {
    // An erase left unconfirmed outranks an unconfirmed power-off, which outranks the plain erased
    // or not erased text.
    if (fate.eraseInGap)
        return answer.another()
                   ? platform::LoadResText(TextEraseInGap, {comm::ShownSerialNo(answer.serialNo)})
                   : platform::LoadResText(TextEraseInGapNoSerial);
    if (fate.powerOffInGap)
        return platform::LoadResText(fate.erased ? TextPowerOffInGapErased : TextPowerOffInGap);
    return platform::LoadResText(fate.erased ? TextErased : TextNotErased);
}

}  // namespace

QString RunLostReason(const comm::InstrumentIdentity& run, RunFate fate,
                      const comm::InstrumentIdentity& connected, int64_t toldConnection,
                      const comm::CradleAnswer& answer) {
    const QString lost = comm::ShownSerialNo(run.serialNo);
    const bool erased = fate.erased;
    // Asked for its serial number, the instrument in the cradle ended the run: never a lost line.
    if (answer.inCradle()) {
        const QString told = fateText(fate, answer);
        if (answer.another())
            return platform::LoadResText(TextAnotherInCradle,
                                         {lost, comm::ShownSerialNo(answer.serialNo), told});
        // The empty second value keeps the fate text in third place, where TextAnotherInCradle has
        // it.
        return platform::LoadResText(answer.kind == comm::CradleAnswer::NoSerial
                                         ? TextNoSerialInCradle
                                         : TextNotInTimeInCradle,
                                     {lost, QString(), told});
    }
    // Another instrument counts only on the connection already told to the window and with a
    // different serial number; if the run's own instrument reconnects, the plain lost text is
    // used.
    const bool another = connected.connected() && connected.connection == toldConnection &&
                         connected.serialNo != run.serialNo;
    if (!another) return platform::LoadResText(erased ? TextLostErased : TextLostNotErased, {lost});
    return platform::LoadResText(
        erased ? TextLostErasedAnotherConnected : TextLostNotErasedAnotherConnected,
        {lost, comm::ShownSerialNo(connected.serialNo)});
}

QString RunEndReason(const comm::InstrumentTarget& target, const comm::uclVyif& link, bool erased,
                     std::optional<comm::ConnectSequence::AfterPowerOff> afterPowerOff,
                     int64_t toldConnection) {
    using After = comm::ConnectSequence::AfterPowerOff;
    const QString run = comm::ShownSerialNo(target.meant().serialNo);
    // Whether this request was received picks the erased or not-erased wording for the still-on
    // and unreadable texts, and the erased fate when the cradle answered.
    const bool received = target.received(QStringLiteral("XC,W"));
    if (afterPowerOff == After::StillOn)
        return platform::LoadResText(
            TextStillOn,
            {run, platform::LoadResText(received ? TextStillOnErased : TextStillOnNotErased)});
    if (afterPowerOff == After::Unreadable)
        return platform::LoadResText(
            TextUnreadable, {run, platform::LoadResText(received ? TextUnreadableErased
                                                                 : TextUnreadableNotErased)});
    const comm::CradleAnswer& answer = link.LastAnswer();
    // Without a cradle answer, the caller's erased flag stands and neither gap flag is set.
    RunFate fate(erased);
    // Asked in the cradle, an instrument told which of the run's requests reached the run's
    // instrument; the one sent after its last answer may have reached either.
    if (answer.inCradle()) {
        fate.erased = received;
        fate.eraseInGap = target.unconfirmed(QStringLiteral("XC,W"));
        fate.powerOffInGap = target.unconfirmed(QStringLiteral("RO,W"));
    }
    return RunLostReason(target.meant(), fate, link.Identity(), toldConnection, answer);
}

QStringList RunFailure(const QStringList& endReasons,
                       const std::vector<std::pair<QString, int32_t>>& runLines) {
    // End reasons always win over status lines, even when the run wrote red lines.
    if (!endReasons.isEmpty()) return endReasons;
    QStringList failure;
    // Only the first unbroken stretch of non-empty red lines is kept. With lines ok x, red A, red
    // B, ok y, red C, the result is A and B. An empty red line also ends the stretch.
    for (const auto& [text, color] : runLines) {
        const bool failed = color == ColorStatusFailed && !text.isEmpty();
        if (failed)
            failure << text;
        else if (!failure.isEmpty())
            break;
    }
    return failure;
}

}  // namespace download
