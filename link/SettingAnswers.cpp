// The answers of the settings reads and of the writes: each answer's fields checked and taken
// into the instrument being read, or compared with the request that was sent.
#include "link/SettingAnswers.h"

#include <QDateTime>
#include <cmath>
#include <limits>

#include "core/GasCommon.h"
#include "core/ModMain.h"
#include "link/Frame.h"
#include "runtime/Convert.h"
#include "runtime/RuntimeError.h"
#include "runtime/Strings.h"

namespace comm {

namespace {

using core::GasFlag;
using core::InstrumentFlag;

// Gives the trimmed text as a whole number, or nothing when it is not numeric, so a caller can
// reject the answer instead of storing a wrong value.
std::optional<int32_t> decimal(const QString& text) {
    const QString t = rt::Trim(text);
    if (!rt::IsNumeric(t)) return std::nullopt;
    return rt::CLng(t);
}

// The same for hexadecimal: the trimmed digits are checked and converted with the "&H" prefix put
// before them, so " 1F " is tried as "&H1F".
std::optional<int32_t> hex(const QString& text) {
    const QString t = rt::Trim(text);
    if (!rt::IsNumeric(QStringLiteral("&H") + t)) return std::nullopt;
    return rt::CLng(QStringLiteral("&H") + t);
}

// The settings held in one Integer member, read from token 0 and echoed by their writes.
struct NumberSetting {
    // The two-letter command, matched against the first two characters of the answer's key.
    const char* key;
    // Chooses hex() rather than decimal(), both when the answer is read and when a write's echo is
    // compared with the request.
    bool hexadecimal;
    void (core::clsInstrument::*set)(int16_t);
    // Cleared once the instrument's value has been read, as the member then holds what the
    // instrument has.
    InstrumentFlag flag;
};

using Inst = core::clsInstrument;
// Shared by read(), which stores field 0 through `set`, and echoed(), which compares field 0 with
// the parameter of the write.
const NumberSetting NumberSettings[] = {
    {"AP", false, &Inst::setAlarmMode, InstrumentFlag::Change_AlarmMode},
    {"SC", true, &Inst::setCalLimit, InstrumentFlag::Change_CalLimit},
    {"XP", true, &Inst::setIntervals, InstrumentFlag::Change_Interval},
    {"SM", false, &Inst::setCalCheck, InstrumentFlag::Change_CalCheck},
    {"XL", false, &Inst::setLunchBreak, InstrumentFlag::Change_LunchBreak},
    {"XA", false, &Inst::setAlarmSilence, InstrumentFlag::Change_AlarmSilence},
    {"XB", true, &Inst::setConfermation, InstrumentFlag::Change_Confermation},
    {"XW", false, &Inst::setLogOverWrite, InstrumentFlag::Change_LogOverWrite},
    {"XT", true, &Inst::setLcdBackLight, InstrumentFlag::Change_LcdBackLight},
    {"UL", true, &Inst::setLcdContrast, InstrumentFlag::Change_LcdContrast},
    {"CO", false, &Inst::setH2STemperature, InstrumentFlag::Change_H2STemperature},
    {"AT", false, &Inst::setAlarmO2, InstrumentFlag::Change_AlarmO2},
    {"JN", true, &Inst::setIntermittence, InstrumentFlag::Change_Intermittence},
};

// The parameter of the write request `request` (a whole frame): what follows its key and comma,
// up to the frame's end of text.
QString parameterOf(const QString& request) {
    // For the frame STX + "0001" + "AP,W,3" + ETX, the parameter starts at character 10 and ends
    // before ETX, giving "3"; a frame whose ETX is missing or comes no later than character 10
    // gives an empty parameter.
    constexpr qsizetype Start = 10;  // STX, the station's four characters, "XX,W,"
    const qsizetype end = request.lastIndexOf(ETX);
    return end > Start ? request.mid(Start, end - Start) : QString();
}

// The per-channel settings: four tokens, channels 0..3.
struct ChannelSetting {
    const char* key;
    // Called once per channel 0..3 with the parsed value of that channel's token; `flag` is then
    // cleared for that channel alone.
    void (core::clsInstrument::*set)(int, float);
    GasFlag flag;
};

const ChannelSetting ChannelSettings[] = {
    {"A1", &core::clsInstrument::setWarning, GasFlag::Change_Warn},
    {"A2", &core::clsInstrument::setAlarm, GasFlag::Change_Alarm},
    {"AS", &core::clsInstrument::setStel, GasFlag::Change_Stel},
    {"AW", &core::clsInstrument::setTwa, GasFlag::Change_Twa},
    {"SA", &core::clsInstrument::setAutoCalib, GasFlag::Change_AutoCal},
    {"XX", &core::clsInstrument::setModeChange, GasFlag::Change_ModeChange},
};

// A plain linear comparison; an empty list matches nothing.
bool isOneOf(const QString& command, std::initializer_list<const char*> commands) {
    for (const char* c : commands)
        if (command == QLatin1String(c)) return true;
    return false;
}

bool channelValue(const QString& token) {
    // Five asterisks are let through with the numbers and are left to ParseRawValueOrStatus to
    // turn into a value.
    return token == QLatin1String("*****") || rt::IsNumeric(token);
}

// One channel of the gas table answer, 18 characters.
void notFitted(core::clsInstrument& inst, int g) {
    // Leaves channel `g` with no name, no unit, disabled, no full scale and a step of 0, so
    // nothing from an earlier instrument remains on it.
    inst.setGasName(g, QString());
    inst.setGasEnabled(g, false);
    inst.setGasFullScale(g, core::CodeNoValue);
    inst.setGasDesit(g, 0);
    inst.setGasPoint(g, -101);
    inst.setGasUnit(g, QString());
}

void fitted(core::clsInstrument& inst, int g, const QString& name, const QString& token) {
    // Three slices of the 18-character token: the full scale, the step and a four-character unit.
    const QString full = rt::Mid(token, 5, 5), step = rt::Mid(token, 10, 5),
                  unit = rt::Mid(token, 15, 4);
    // A throw rather than a false result: the read ends with the error, and the channels already
    // cleared by gasTable stay cleared.
    if (!rt::IsNumeric(full) || !rt::IsNumeric(step))
        throw rt::RuntimeError(rt::ErrTypeMismatch, QStringLiteral("Gas table value is no number"));
    inst.setGasName(g, name);
    inst.setGasEnabled(g, true);
    inst.setGasFullScale(g, rt::CSng(rt::CDbl(full)));
    inst.setGasDesit(g, rt::CSng(rt::CDbl(step)));
    // The number of decimals is taken from how the step is written, so the step's text sets the
    // channel's point.
    inst.setGasPoint(g, core::DecimalsOf(step));
    // The unit " C  " is shown with the degree sign; any other unit is kept trimmed.
    inst.setGasUnit(g, unit == QLatin1String(" C  ") ? QStringLiteral("\u00B0C") : rt::Trim(unit));
}

}  // namespace

// The answers of the settings reads: each kind of answer is taken by its own step.
bool SettingAnswers::read(const QString& key, const Answer& a) {
    // For example, the key "AP,R" gives the command "AP".
    const QString command = key.left(2);
    // These answers are only checked for four fields; nothing is stored from them.
    if (command == QLatin1String("SZ") || command == QLatin1String("S1"))
        return a.fieldCount() == 4 || formatError();
    // Every other answer is stored in an instrument, so without one each of them fails.
    if (!instrument_) return false;
    core::clsInstrument& inst = *instrument_;

    if (command == QLatin1String("DN")) return liveReading(a, inst);
    for (const NumberSetting& s : NumberSettings) {
        if (command != QLatin1String(s.key)) continue;
        const QString t0 = a.field(0);
        const auto value = s.hexadecimal ? hex(t0) : decimal(t0);
        if (!value) return false;
        (inst.*s.set)(rt::CInt(*value));
        inst.setChange(s.flag, false);
        return true;
    }
    for (const ChannelSetting& s : ChannelSettings) {
        if (command != QLatin1String(s.key)) continue;
        // A channel answer needs exactly four fields, one for each channel.
        if (a.fieldCount() != 4) return false;
        bool ok = true;
        for (int g = 0; g < 4; ++g) {
            const QString t = rt::Trim(a.field(g));
            // A bad token skips only its own channel: the others are still stored, but the answer
            // as a whole counts as failed.
            if (!channelValue(t)) {
                ok = false;
                continue;
            }
            (inst.*s.set)(g, core::ParseRawValueOrStatus(t, inst.GasPoint(g)));
            inst.setChange(s.flag, g, false);
        }
        return ok;
    }
    if (isOneOf(command, {"VP", "VS", "IN", "HN", "XZ", "XK", "UJ", "UK"}))
        return textSetting(command, a, inst);
    if (isOneOf(command, {"XI", "SD", "AO", "UZ"})) return flagSetting(command, a, inst);
    if (command == QLatin1String("HC")) return clock(a, inst);
    if (command == QLatin1String("HA")) return analogValues(a, inst);
    if (command == QLatin1String("CZ")) return temperatures(a, inst);
    if (command == QLatin1String("GJ")) return gasTable(a, inst);
    if (command == QLatin1String("SO")) return calibrationDates(a, inst);
    // A command this code does not know fails the read.
    return false;
}

bool SettingAnswers::liveReading(const Answer& a, core::clsInstrument& inst) {
    // Live readings: only channel 3 is refreshed.
    if (a.fieldCount() != 5) return formatError();
    // A field 3 that does not parse leaves channel 3's value as it was, and the readings are still
    // reported.
    if (const auto v = rt::ParseNumber(a.field(3))) {
        // A garbled count beyond the range of a reading is no value, as on the other reading
        // paths; it must not reach the host as an infinity.
        const bool inRange = std::abs(*v) <= std::numeric_limits<float>::max();
        inst.setLimitValue(3, inRange
                                  ? core::ScaleRawValue(static_cast<float>(*v), inst.GasPoint(3))
                                  : core::CodeNoValue);
    }
    // All five values go to the host, the ones other than channel 3 as they were last set.
    const std::array<float, 5> values = {inst.LimitValue(0), inst.LimitValue(1), inst.LimitValue(2),
                                         inst.LimitValue(3), inst.LimitValue(4)};
    events_.readings(values);
    return true;
}

bool SettingAnswers::textSetting(const QString& command, const Answer& a,
                                 core::clsInstrument& inst) {
    const QString t0 = a.field(0);
    if (command == QLatin1String("VP")) {
        const auto v = decimal(t0);
        // The ROM number must be a whole decimal number.
        if (!v) return false;
        inst.setRomNumber(*v);
        return true;
    }
    if (command == QLatin1String("VS")) {
        // The sum is only checked to be hexadecimal; it is kept as trimmed text, not as a number.
        if (!hex(t0)) return false;
        inst.setSUM(rt::Trim(t0));
        return true;
    }
    const QString text = rt::Trim(t0);
    if (command == QLatin1String("IN")) {
        inst.setSerialNo(text);
        inst.setChange(InstrumentFlag::Change_SerialNo, false);
    } else if (command == QLatin1String("HN")) {
        inst.setDummySerial(text);
        inst.setChange(InstrumentFlag::Change_DummySerial, false);
    } else if (command == QLatin1String("XZ")) {
        inst.setUserID(text);
        inst.setChange(InstrumentFlag::Change_UserID, false);
    } else if (command == QLatin1String("XK")) {
        // The sensor ID goes to channel 3, and no change flag is cleared for it.
        inst.setSensorID(3, text);
    } else {
        // UJ and UK take only "0" or "1"; anything else is refused before it is stored, and UK
        // sets the span offset.
        if (text != QLatin1String("0") && text != QLatin1String("1")) return false;
        if (command == QLatin1String("UJ")) {
            inst.setSpecType(text);
            inst.setChange(InstrumentFlag::Change_SpecType, false);
        } else {
            inst.setSpanOffset(text);
            inst.setChange(InstrumentFlag::Change_SpanOffset, false);
        }
    }
    return true;
}

bool SettingAnswers::flagSetting(const QString& command, const Answer& a,
                                 core::clsInstrument& inst) {
    const QString t0 = a.field(0);
    if (command == QLatin1String("XI") || command == QLatin1String("SD")) {
        if (!decimal(t0)) return false;
        // "1" becomes -1 and any other decimal value, such as "0" or "2", becomes 0.
        const int16_t flag = rt::Trim(t0) == QLatin1String("1") ? -1 : 0;
        if (command == QLatin1String("XI")) {
            inst.setDispID(flag);
            inst.setChange(InstrumentFlag::Change_DispID, false);
        } else {
            inst.setDispCalLimit(flag);
            inst.setChange(InstrumentFlag::Change_DispCalLimit, false);
        }
        return true;
    }
    // One flag a gas: over-scale (AO) or zero (UZ).
    const QString flags = rt::Trim(t0);
    // Exactly four characters, one for each gas 0..3.
    if (flags.size() != 4) return formatError();
    const bool overScale = command == QLatin1String("AO");
    for (int g = 0; g < 4; ++g) {
        const QString c = flags.mid(g, 1);
        // A character that is not a digit leaves its gas untouched; any digit other than "1"
        // stores 0.
        if (!rt::IsNumeric(c)) continue;
        const int16_t v = c == QLatin1String("1") ? 1 : 0;
        if (overScale) {
            inst.setOverScale(g, v);
            inst.setChange(GasFlag::Change_OverScale, g, false);
        } else {
            inst.setZero(g, v);
            inst.setChange(GasFlag::Change_Zero, g, false);
        }
    }
    return true;
}

bool SettingAnswers::clock(const Answer& a, core::clsInstrument& inst) {
    const QString t0 = a.field(0);
    const QString t = rt::Trim(t0);
    std::optional<rt::OleDate> clock;
    // Twelve characters read as two-digit year (from 2000), month, day, hour, minute and second.
    if (t.size() == 12)
        clock = rt::OleDate::fromCivil(2000 + t.mid(0, 2).toInt(), t.mid(2, 2).toInt(),
                                       t.mid(4, 2).toInt(), t.mid(6, 2).toInt(),
                                       t.mid(8, 2).toInt(), t.mid(10, 2).toInt());
    // Each character is also checked to be a digit, as toInt would accept text such as a sign, and
    // fromCivil gives nothing for fields that form no valid date.
    bool digits = t.size() == 12;
    for (QChar c : t)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits || !clock) {
        // The fail line tells which read failed, and the raw field goes to the log.
        inst.setFailLine(QStringLiteral("HC,R"));
        events_.log(QStringLiteral("<<< improper date at HC >>> ") + t0);
        return false;
    }
    inst.setSysDate(*clock);
    // The offset is the host's clock minus the instrument's, kept as a date value.
    inst.setSysDateOffset(rt::OleDate(rt::OleDate::now().value() - clock->value()));
    return true;
}

bool SettingAnswers::analogValues(const Answer& a, core::clsInstrument& inst) {
    // Exactly eight fields; one that is not hexadecimal is skipped and the other fields are still
    // stored.
    if (a.fieldCount() != 8) return responseError();
    for (int i = 0; i < 8; ++i)
        if (const auto v = hex(a.field(i))) inst.setAnalogValue(i, static_cast<int16_t>(*v));
    return true;
}

bool SettingAnswers::temperatures(const Answer& a, core::clsInstrument& inst) {
    // A NAK counts as a valid answer: both temperatures are set to -101 instead of being read.
    if (a.resultChar == NAK) {
        inst.setHighTemp(-101);
        inst.setLowTemp(-101);
        return true;
    }
    const auto high = decimal(a.field(0)), low = decimal(a.field(1));
    if (!high || !low) return false;
    inst.setHighTemp(rt::CInt(*high));
    inst.setLowTemp(rt::CInt(*low));
    return true;
}

bool SettingAnswers::gasTable(const Answer& a, core::clsInstrument& inst) {
    if (a.fieldCount() != 5) return formatError();
    // All five fields must be 18 characters before anything is changed, so a short answer leaves
    // the table as it was.
    for (int i = 0; i < 5; ++i)
        if (a.field(i).size() != 18) return false;
    // Channels 0..2 are always cleared; only channels 3 and 4 can be fitted.
    for (int g = 0; g < 3; ++g)
        notFitted(inst, g);
    inst.setChange(GasFlag::Change_GasEnable, 4, false);
    // An asterisk in field 3 marks both channels 3 and 4 as not fitted.
    if (a.field(3).contains(QLatin1Char('*'))) {
        notFitted(inst, 3);
        notFitted(inst, 4);
    } else {
        QString name;
        // Channel 3's name joins the trimmed first three characters of fields 0..3; channel 4's
        // name is the first four characters of field 4.
        for (int i = 0; i < 4; ++i)
            name += rt::Trim(a.field(i).left(3));
        fitted(inst, 3, name, a.field(3));
        fitted(inst, 4, rt::Trim(a.field(4).left(4)), a.field(4));
    }
    return true;
}

bool SettingAnswers::calibrationDates(const Answer& a, core::clsInstrument& inst) {
    if (a.fieldCount() != 4) return false;
    bool ok = true;
    for (int g = 0; g < 4; ++g) {
        const QString t = a.field(g);
        // A field of 22 characters: date and time in characters 0..11, then the reading before
        // calibration in 12..16 and the one after in 17..21.
        if (t.size() != 22) {
            ok = false;
            continue;
        }
        // `p` counts from 1: number(1) is the year, 3 the month, 5 the day, 7 the hour, 9 the
        // minute and 11 the second.
        const auto number = [&t](int p) { return t.mid(p - 1, 2); };
        if (!rt::IsNumeric(number(1)) || !rt::IsNumeric(number(3)) || !rt::IsNumeric(number(5))) {
            ok = false;
            continue;
        }
        rt::OleDate date = rt::OleDate::DateSerial(2000 + rt::CInt(number(1)), rt::CInt(number(3)),
                                                   rt::CInt(number(5)));
        // The time is added only when all three of its parts are numeric, otherwise the date is
        // kept at midnight.
        if (rt::IsNumeric(number(7)) && rt::IsNumeric(number(9)) && rt::IsNumeric(number(11)))
            date = date.addSeconds(rt::CInt(number(7)) * 3600 + rt::CInt(number(9)) * 60 +
                                   rt::CInt(number(11)));
        inst.setCalibDate(g, date);
        const auto reading = [](const QString& field) {
            // A field with a minus sign, or one that is not numeric, is stored as no value.
            return field.contains(QLatin1Char('-')) || !rt::IsNumeric(field)
                       ? core::CodeNoValue
                       : rt::CSng(rt::CDbl(field));
        };
        inst.setCalibBefore(g, reading(t.mid(12, 5)));
        inst.setCalibAfter(g, reading(t.mid(17, 5)));
    }
    return ok;
}

// The answers of the settings writes, and of the live readings' and power off's requests.
bool SettingAnswers::written(const QString& key, const Answer& a, const QString& request) {
    const QString command = key.left(2);
    const QString t0 = a.field(0);
    if (key == QLatin1String("SZ,W") || key == QLatin1String("S2,W"))
        return a.resultChar == ACK || responseError();
    // The S1 write only needs four characters in its first field, and nothing is logged when it
    // fails.
    if (key == QLatin1String("S1,W")) return rt::Trim(t0).size() == 4;
    if (key == QLatin1String("XC,W") || key == QLatin1String("RO,W") ||
        key == QLatin1String("UX,W") || key == QLatin1String("UD,W") ||
        key == QLatin1String("UP,W") || key == QLatin1String("DW,W"))
        return a.resultChar == ACK || responseError();
    if (key == QLatin1String("HC,W") || key == QLatin1String("GJ,W"))
        return a.frame == request || responseError();
    if (key == QLatin1String("UZ,W")) return rt::Trim(t0).size() == 4 || responseError();
    // The same check as for UZ, but a failure is not logged.
    if (key == QLatin1String("AO,W")) return rt::Trim(t0).size() == 4;
    for (const ChannelSetting& s : ChannelSettings) {
        // A channel write is checked only for four values or asterisks; the values are not
        // compared with the request.
        if (command != QLatin1String(s.key) || !key.endsWith(QLatin1String(",W"))) continue;
        if (a.fieldCount() != 4) return false;
        bool ok = true;
        for (int g = 0; g < 4; ++g)
            ok = channelValue(rt::Trim(a.field(g))) && ok;
        return ok;
    }
    // A key that is not a write's, such as a read that reaches here, fails.
    if (!key.endsWith(QLatin1String(",W"))) return false;
    // Every other write is judged by whether its echo matches the parameter it sent.
    return echoed(command, a, parameterOf(request));
}

bool SettingAnswers::echoed(const QString& command, const Answer& a, const QString& sent) {
    const QString t0 = a.field(0);
    const QString echo = rt::Trim(t0);
    // The text fields went out cut to the width of their field, blanks after.
    if (command == QLatin1String("IN")) {
        // Both sides are trimmed, since the text went out padded with blanks to its field's width.
        const bool taken = echo == rt::Trim(sent);
        // The instrument connected is named by its serial number from now on.
        if (taken) events_.renamed(echo);
        return taken;
    }
    if (command == QLatin1String("HN") || command == QLatin1String("XZ"))
        return echo == rt::Trim(sent);
    // These are compared untrimmed and must match exactly.
    if (command == QLatin1String("UJ") || command == QLatin1String("UK")) return t0 == sent;
    // The echo must be a decimal number, and its trimmed text must equal the sent parameter
    // exactly.
    if (command == QLatin1String("XI") || command == QLatin1String("SD"))
        return decimal(t0) && echo == sent;
    for (const NumberSetting& s : NumberSettings) {
        if (command != QLatin1String(s.key)) continue;
        const auto value = s.hexadecimal ? hex(t0) : decimal(t0);
        const auto given = s.hexadecimal ? hex(sent) : decimal(sent);
        if (!value || !given) return false;
        // The contrast goes out as its low two hex digits: the echo is compared with that.
        if (command == QLatin1String("UL")) return (*value & 0xFF) == (*given & 0xFF);
        return *value == *given;
    }
    // A write whose command no rule covers fails.
    return false;
}

// Returns false so that a check can be written as `ok || formatError()`, which logs the line only
// when the check fails.
bool SettingAnswers::formatError() const {
    events_.log(QStringLiteral("<<< Format error >>>"));
    return false;
}

// Used the same way as formatError, with the response error line.
bool SettingAnswers::responseError() const {
    events_.log(QStringLiteral("<<< Response error >>>"));
    return false;
}

}  // namespace comm
