#include "link/InstrumentTarget.h"

#include <QStringList>
#include <algorithm>

#include "core/ModMain.h"
#include "link/ShownSerialNo.h"
#include "link/uclVyif.h"

namespace comm {

namespace {

enum Text : int {
    TextNoneConnected = 5990,
    TextAnotherConnected = 5991,
    TextConnectedAgain = 5992,
    TextNoneMeant = 5993,
    TextNoneMeantAnotherConnected = 5994,
    TextGone = 5904,
    TextNoneShown = 5905,
    TextShownNoneConnected = 5906,
    TextShownAnotherConnected = 5907,
    TextShownConnectedAgain = 5908,
    TextShownGone = 5909,
    TextCutShort = 5987,
    TextCutShortAnother = 5888,
    TextCutShortNoSerial = 5889,
    TextCutShortNotInTime = 5890,
    TextCutShortLookalike = 5777,     // the new serial number given, with other IDs
    TextCutShortLookalikeOwn = 5817,  // its own serial number given, with other IDs
    TextNotCarriedOutLookalike = 5818,
    TextSentences = 5760,
    TextReceived = 5766,
    TextInGapAnother = 5767,
    TextInGapUnknown = 5768,
    TextMayBeErased = 5769,
    TextMayBeErasedNoSerial = 5770,
    TextNothingMore = 5771,
    TextCarriedOutAnother = 5782,
    TextCarriedOut = 5783,
    TextNoSerial = 5886,
    TextNotInTime = 5887,
    TextNextReadAgain = 5816,  // after a command carried out: nothing to ask again
    TextNextPutBack = 5891,
    TextNextPutBackShown = 5892,
    TextNextSwitchOff = 5893,
    TextNextSwitchOffShown = 5894,
    TextNextCheck = 5895,
    TextNextCheckShown = 5896,
    TextReadSettings = 5037,  // the Download page's "Instrument Information"
};

QString res(int id, std::initializer_list<rt::Variant> arguments = {}) {
    return platform::LoadResText(id, arguments);
}

}  // namespace

InstrumentTarget::InstrumentTarget(uclVyif& link, InstrumentIdentity meant, Meant kind,
                                   const core::clsInstrument* readWhole)
    : link_(link),
      meant_(std::move(meant)),
      kind_(kind),
      outer_(link.Target()),
      outerSensorID_(link.TargetSensorID()),
      writesBefore_(link.WritesSent()),
      journalFrom_(link.Journal().next()) {
    link_.setTarget(meant_, readWhole && meant_.connected()
                                ? std::optional<QString>(readWhole->SensorID(3))
                                : std::nullopt);
}

InstrumentTarget::~InstrumentTarget() {
    link_.setTarget(outer_, outerSensorID_);
}

bool InstrumentTarget::holds() {
    // A page that shows no instrument's settings has nothing to send them to, whatever is
    // connected.
    if (kind_ == Meant::Shown && !meant_.connected()) return false;
    return link_.OnTarget();
}

bool InstrumentTarget::refused() const {
    return link_.RefusedFor().has_value();
}

bool InstrumentTarget::cutShort() const {
    return refused() && link_.WritesSent() != writesBefore_;
}

bool InstrumentTarget::carriedOut() const {
    return cutShort() && unconfirmed().empty() && !received().empty();
}

InstrumentIdentity InstrumentTarget::found() const {
    return link_.RefusedFor().value_or(link_.Identity());
}

QString InstrumentTarget::meantSerialNo(const CradleAnswer& answer) const {
    const std::optional<InstrumentIdentity>& target = link_.Target();
    if (!target || !target->sameAs(meant_)) return meant_.serialNo;
    if (answer.kind == CradleAnswer::Lookalike && answer.serialNo == target->serialNo)
        return meant_.serialNo;
    return target->serialNo;
}

QString InstrumentTarget::refusal(const QString& command, int64_t told) const {
    const InstrumentIdentity now = found();
    // An instrument whose connection the user has not been told of yet is not named.
    const bool nowTold = now.connected() && now.connection == told;
    const CradleAnswer& answer = link_.LastAnswer();
    const QString meantNo = ShownSerialNo(meantSerialNo(answer));
    const QString nowNo = ShownSerialNo(now.serialNo);
    if (cutShort()) return cutShortText(command, answer);
    // Asked right before, the instrument in the cradle did not say which it is, or gave the
    // serial number meant with the IDs of another.
    if (answer.kind == CradleAnswer::NoSerial)
        return res(TextNoSerial, {command, nextStep(answer)});
    if (answer.kind == CradleAnswer::NotInTime)
        return res(TextNotInTime, {command, nextStep(answer)});
    if (answer.kind == CradleAnswer::Lookalike)
        return res(TextNotCarriedOutLookalike, {command, meantNo, nextStep(answer)});
    if (kind_ == Meant::Shown) {
        const QString read = res(TextReadSettings);
        if (!meant_.connected()) return res(TextNoneShown, {command, read});
        if (!now.connected()) return res(TextShownNoneConnected, {command, meantNo, read});
        if (!nowTold) return res(TextShownGone, {command, meantNo, read});
        if (now.serialNo == meant_.serialNo)
            return res(TextShownConnectedAgain, {command, meantNo, read});
        return res(TextShownAnotherConnected, {command, meantNo, nowNo, read});
    }
    if (!meant_.connected())
        return nowTold ? res(TextNoneMeantAnotherConnected, {command, nowNo})
                       : res(TextNoneMeant, {command});
    if (!now.connected()) return res(TextNoneConnected, {command, meantNo});
    if (!nowTold) return res(TextGone, {command, meantNo});
    if (now.serialNo == meant_.serialNo) return res(TextConnectedAgain, {command, meantNo});
    return res(TextAnotherConnected, {command, meantNo, nowNo});
}

std::deque<WriteJournal::Entry> InstrumentTarget::received() const {
    const WriteJournal& journal = link_.Journal();
    return journal.between(journalFrom_, std::max(journalFrom_, journal.confirmedUpTo()));
}

std::deque<WriteJournal::Entry> InstrumentTarget::unconfirmed() const {
    const WriteJournal& journal = link_.Journal();
    return journal.between(std::max(journalFrom_, journal.confirmedUpTo()), journal.next());
}

namespace {

bool contains(const std::deque<WriteJournal::Entry>& entries, const QString& key) {
    return std::any_of(entries.begin(), entries.end(),
                       [&key](const WriteJournal::Entry& e) { return e.key == key; });
}

}  // namespace

bool InstrumentTarget::received(const QString& key) const {
    return contains(received(), key);
}

bool InstrumentTarget::unconfirmed(const QString& key) const {
    return contains(unconfirmed(), key);
}

QString InstrumentTarget::cutShortText(const QString& command, const CradleAnswer& answer) const {
    const QString meantNo = ShownSerialNo(meantSerialNo(answer));
    const QString givenNo = ShownSerialNo(answer.serialNo);
    QStringList sentences;
    const auto got = received();
    const auto gap = unconfirmed();
    // Every request reached the instrument meant, which answered after the last one: only what
    // was read after that came from an instrument that is not known to be it. Nothing of the
    // command is to be asked again.
    if (carriedOut()) {
        sentences << (answer.another()
                          ? res(TextCarriedOutAnother,
                                {command, meantNo, WrittenNames(got), givenNo})
                          : res(TextCarriedOut, {command, meantNo, WrittenNames(got)}));
        return res(TextSentences,
                   {sentences.first(), res(TextNextReadAgain, {meantNo, res(TextReadSettings)})});
    }
    switch (answer.kind) {
        case CradleAnswer::Another:
            sentences << res(TextCutShortAnother, {command, meantNo, givenNo});
            break;
        case CradleAnswer::Lookalike:
            // It gave the number the instrument meant had before, or the one the command wrote.
            sentences << (answer.serialNo == meant_.serialNo
                              ? res(TextCutShortLookalikeOwn, {command, meantNo})
                              : res(TextCutShortLookalike, {command, meantNo, givenNo}));
            break;
        case CradleAnswer::NoSerial:
            sentences << res(TextCutShortNoSerial, {command, meantNo});
            break;
        case CradleAnswer::NotInTime:
            sentences << res(TextCutShortNotInTime, {command, meantNo});
            break;
        default:
            sentences << res(TextCutShort, {command, meantNo});
            break;
    }
    if (!got.empty()) sentences << res(TextReceived, {WrittenNames(got)});
    if (!gap.empty()) {
        const QString names = WrittenNames(gap);
        sentences << (answer.another() ? res(TextInGapAnother, {names})
                                       : res(TextInGapUnknown, {names}));
        // An erase that may have reached the instrument in the cradle: it is downloaded first.
        if (contains(gap, QStringLiteral("XC,W")) && answer.inCradle())
            sentences << (answer.another() ? res(TextMayBeErased, {givenNo})
                                           : res(TextMayBeErasedNoSerial));
    }
    sentences << res(TextNothingMore) << nextStep(answer);
    QString text = sentences.first();
    for (qsizetype i = 1; i < sentences.size(); ++i)
        text = res(TextSentences, {text, sentences[i]});
    return text;
}

QString InstrumentTarget::nextStep(const CradleAnswer& answer) const {
    const bool shown = kind_ == Meant::Shown;
    const QString read = res(TextReadSettings);
    switch (answer.kind) {
        case CradleAnswer::NoSerial:
            return shown ? res(TextNextSwitchOffShown, {read}) : res(TextNextSwitchOff);
        case CradleAnswer::NotInTime:
            return shown ? res(TextNextCheckShown, {read}) : res(TextNextCheck);
        default: {
            // Named by its serial number: the account may have named the one in the cradle last.
            const QString meantNo = ShownSerialNo(meantSerialNo(answer));
            return shown ? res(TextNextPutBackShown, {meantNo, read})
                         : res(TextNextPutBack, {meantNo});
        }
    }
}

}  // namespace comm
