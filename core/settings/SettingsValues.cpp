// The values table of the settings file: its syntax, which key line holds which setting (read
// with the reader's default for a value that is no number), and the file a save writes, every
// key in its fixed order among its comments. A key is read in any case and written in its own.
#include <QStringList>
#include <initializer_list>
#include <limits>
#include <optional>

#include "core/ClsToken.h"
#include "core/ModMain.h"
#include "core/SaveFolder.h"
#include "core/settings/PasswordScramble.h"
#include "core/settings/SettingsFiles.h"
#include "runtime/Convert.h"
#include "runtime/Format.h"
#include "runtime/Strings.h"

namespace core {

namespace {

// The values of one key line (token 1 onward). A value the line does not carry is absent.
class LineValues {
  public:
    // Holds the tokenizer by reference, so it must outlive this object; each value is read from it
    // only when asked.
    explicit LineValues(const clsToken& token) : token_(token) {}

    // Index 0 is the key itself; an index at or past the token count gives nullopt, so a line with
    // fewer values leaves the later settings as they were.
    std::optional<QString> text(int i) const {
        if (i >= token_.TokenCount()) return std::nullopt;
        return token_.Tokens(i);
    }
    // A flag is True when its text is "TRUE" in any case.
    std::optional<bool> flag(int i, const char* trueText = "TRUE") const {
        const auto t = text(i);
        if (!t) return std::nullopt;
        // Any other text reads False rather than absent: with trueText "ON", "on" gives True and
        // "TRUE" gives False.
        return t->toUpper() == QLatin1String(trueText);
    }
    // A number that is not numeric gives the key's reader default; out of range raises.
    std::optional<int16_t> integer(int i, int16_t fallback) const {
        const auto n = number(i);
        if (!n) return std::nullopt;
        // For example TIMEOUT with "abc" gives its fallback 3, while TIMEOUT with no value at all
        // gives nullopt and leaves TimeoutSeconds as it was.
        return *n ? rt::CInt(**n) : fallback;
    }
    std::optional<int32_t> longValue(int i, int32_t fallback) const {
        const auto n = number(i);
        if (!n) return std::nullopt;
        return *n ? rt::CLng(**n) : fallback;
    }
    std::optional<float> single(int i, float fallback) const {
        const auto n = number(i);
        if (!n) return std::nullopt;
        return *n ? rt::CSng(**n) : fallback;
    }

  private:
    // Two layers keep the two cases apart: the outer optional is empty when the line has no such
    // token, the inner one when rt::ParseNumber finds no number in it.
    std::optional<std::optional<double>> number(int i) const {
        const auto t = text(i);
        if (!t) return std::nullopt;
        return rt::ParseNumber(*t);
    }
    const clsToken& token_;
};

// Hands a present value to a setter; an absent one calls nothing, so the setting keeps what it
// had.
template <class T, class Apply>
void take(const std::optional<T>& value, Apply apply) {
    if (value) apply(*value);
}

// The same for a plain variable, assigned directly.
template <class T>
void take(const std::optional<T>& value, T& target) {
    if (value) target = *value;
}

// Written as "True" or "False"; flag reads either back whatever its case.
QString boolText(bool b) {
    return b ? QStringLiteral("True") : QStringLiteral("False");
}
// A text value in the tokenizer's string quotes, which keep TABs and ";" inside it.
QString quoted(const QString& text) {
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}
// A folder's path as a quoted value holds it: what would end the value ("'") or the line (CR,
// LF), and "%" itself, as "%" and two hex digits, so that any path reads back as it was.
QString folderText(const QString& path) {
    QString text;
    for (const QChar c : path) {
        // Each of these four becomes "%" and its code in two upper-case hex digits, all four being
        // below 0x100: "/data/50%'s" becomes "/data/50%25%27s". Every other character is kept as
        // it is.
        if (c == QLatin1Char('%') || c == QLatin1Char('\'') || c == QLatin1Char('\r') ||
            c == QLatin1Char('\n'))
            text += QLatin1Char('%') +
                    QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            text += c;
    }
    return text;
}
QString folderOf(const QString& text) {
    // Undoes folderText: every %XX becomes its byte again, which is why folderText escapes "%"
    // itself, so "/data/50%25%27s" reads back as "/data/50%'s". The bytes are taken and read as
    // UTF-8.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8()));
}
// One overload per type a setting is held in, so each is written in its own form; a float goes
// through rt::SingleToText.
QString numberText(int32_t n) {
    return QString::number(n);
}
QString numberText(int16_t n) {
    return QString::number(n);
}
QString numberText(float f) {
    return rt::SingleToText(f);
}

// Gathers the file's lines in order; nothing reaches the disk here, content only returns the
// bytes.
class SettingsWriter {
  public:
    void line(const QString& text) { lines_ << text; }
    void lines(std::initializer_list<const char*> texts) {
        for (const char* t : texts)
            lines_ << QString::fromLatin1(t);
    }
    void key(const char* name, const QStringList& values) {
        // A key line is the name, a TAB and the values joined by TABs, TAB being the one delimiter
        // setSyntax gives the reader; a single empty value still leaves the TAB, as in "Save
        // Folder\t".
        lines_ << QString::fromLatin1(name) + QLatin1Char('\t') + values.join(QLatin1Char('\t'));
    }
    // Every line ends in CR LF, the last one too, and the text becomes UTF-8 bytes.
    QByteArray content() const { return (lines_.join(QLatin1String("\r\n")) + "\r\n").toUtf8(); }

  private:
    QStringList lines_;
};

}  // namespace

namespace settingsfile {

// Cleared first so that no comment, delimiter or quote the tokenizer held before stays in force:
// afterwards ";" starts a comment, a TAB alone splits values, and text in single quotes is one
// value.
void setSyntax(clsToken& token) {
    token.ClearComments();
    token.ClearDelimiters();
    token.ClearStrings();
    token.AddComments(QStringLiteral(";"));
    token.AddDelimiters(QStringLiteral("\t"));
    token.AddStrings(QStringLiteral("'"));
}

// `key` must be upper case, as every name compared here is. Only the settings of the matched key
// change; an unknown key, or a value the line lacks, changes nothing.
void applyLine(const QString& key, const clsToken& token, SettingsWindow& window) {
    const LineValues v(token);
    clsInstrument& inst = DefaultInstrument;
    if (key == QLatin1String("EXECUTE COUNT")) {
        take(v.longValue(1, 0), ExecuteCount);
    } else if (key == QLatin1String("SERIAL LOG FILE")) {
        // "ON" in any case turns the serial log on; any other text, "TRUE" included, turns it off.
        take(v.flag(1, "ON"), SerialLogEnabled);
    } else if (key == QLatin1String("FACTORY RECORD SUFFIX")) {
        take(v.text(1), FactoryRecordSuffix);
    } else if (key == QLatin1String("IRCOMM NUM")) {
        take(v.integer(1, 4), IrCommNum);
    } else if (key == QLatin1String("TIMEOUT")) {
        take(v.integer(1, 3), TimeoutSeconds);
    } else if (key == QLatin1String("RETRY")) {
        take(v.integer(1, 3), RetryLimit);
    } else if (key == QLatin1String("AUTO LOAD MODE")) {
        take(v.flag(1), AutoCalibrationMode);
        take(v.flag(2), AutoLoadMode);
        take(v.flag(3), AutoRemoveData);
    } else if (key == QLatin1String("FONT")) {
        take(v.text(1), SettingsFont.name);
        take(v.single(2, 9.0f), [](float size) { SettingsFont.size = size; });
        take(v.flag(3), SettingsFont.bold);
        take(v.flag(4), SettingsFont.italic);
        take(v.flag(5), SettingsFont.underline);
    } else if (key == QLatin1String("GRAPH COLOR")) {
        GraphColorProperties& graph = window.zvdGraph();
        // Values 1 to 3 go to the graph through its setters, values 4 and 5 into GraphColors[3]
        // and [4], each with its own fallback when it is no number.
        take(v.longValue(1, 1), [&](int32_t c) { graph.setScaleColor(c); });
        take(v.longValue(2, 0xF0F0F0), [&](int32_t c) { graph.setBackColor(c); });
        take(v.longValue(3, 0xFF4040), [&](int32_t c) { graph.setCursorColor(c); });
        take(v.longValue(4, 0), GraphColors[3]);
        take(v.longValue(5, 0), GraphColors[4]);
    } else if (key == QLatin1String("LIMITDAYS")) {
        take(v.integer(1, 0), LimitDays);
    } else if (key == QLatin1String("CALIB. RANGE")) {
        // Values 1 to 4 fill CalibRange[0] to [3]; a line with two values sets only the first two.
        for (int i = 0; i < 4; ++i)
            take(v.integer(i + 1, 0), [i](int16_t range) { CalibRange[i] = range; });
    } else if (key == QLatin1String("DEFAULTVALUE1")) {
        take(v.integer(1, 90), [&](int16_t x) { inst.setCalLimit(x); });
        take(v.integer(2, 30), [&](int16_t x) { inst.setLcdBackLight(x); });
        take(v.integer(3, 8), [&](int16_t x) { inst.setLcdContrast(x); });
        take(v.integer(4, 1), [&](int16_t x) { inst.setAlarmMode(x); });
        take(v.integer(5, 5), [&](int16_t x) { inst.setIntervals(x); });
        // True is stored as -1 and False as 0; content writes any non-zero value back as True.
        take(v.flag(6), [&](bool x) { inst.setDispID(x ? -1 : 0); });
        take(v.flag(7), [&](bool x) { inst.setDispCalLimit(x ? -1 : 0); });
        take(v.integer(8, 0), [&](int16_t x) { inst.setCalCheck(x); });
    } else if (key == QLatin1String("DEFAULTVALUE2")) {
        take(v.integer(1, 0), [&](int16_t x) { inst.setLunchBreak(x); });
        take(v.integer(2, 0), [&](int16_t x) { inst.setConfermation(x); });
        take(v.integer(3, 1), [&](int16_t x) { inst.setAlarmSilence(x); });
        take(v.integer(4, 1), [&](int16_t x) { inst.setLogOverWrite(x); });
        take(v.integer(5, 128), [&](int16_t x) { inst.setFlowValue(x); });
    } else if (key == QLatin1String("CALUNITONWAIT")) {
        take(v.integer(1, 120), CalUnitOnWait);
    } else if (key == QLatin1String("CALSPANONWAIT")) {
        take(v.integer(1, 120), CalSpanOnWait);
    } else if (key == QLatin1String("CALSPANOFFWAIT")) {
        take(v.integer(1, 30), CalSpanOffWait);
    } else if (key == QLatin1String("DATA SELECT")) {
        // Value 1 sets check 0 and value 2 check 2; check 1 is set to 0 whenever this key is
        // present, even with no values, and content never writes it.
        take(v.flag(1), [&](bool x) { window.setChkLog(0, x ? 1 : 0); });
        window.setChkLog(1, 0);
        take(v.flag(2), [&](bool x) { window.setChkLog(2, x ? 1 : 0); });
    } else if (key == QLatin1String("SIZE VALUES")) {
        take(v.integer(1, 1), [&](int16_t x) { window.setWindowState(x); });
        // Width and height fall back to 7680 and 5760 when they are no number; content writes
        // state, width and height back in this order.
        take(v.single(2, 7680), [&](float x) { window.setWidth(x); });
        take(v.single(3, 5760), [&](float x) { window.setHeight(x); });
    } else if (key == QLatin1String("PRT WIDTH")) {
        take(v.single(1, 1), PrintLineWidths[0]);
        take(v.single(2, 1), PrintLineWidths[1]);
    } else if (key == QLatin1String("COMPLETELY VIEW")) {
        take(v.flag(1), CompletelyView);
    } else if (key == QLatin1String("TREND SEARCH")) {
        take(v.integer(1, 0), TrendSearchBefore);
        take(v.integer(2, 0), TrendSearchAfter);
    } else if (key == QLatin1String("SAVE FOLDER")) {
        // folderOf undoes folderText's escapes, so "%27" in the file gives back "'".
        take(v.text(1), [](const QString& s) { LastSaveFolder = folderOf(s); });
    } else if (key == QLatin1String("QM-73")) {
        take(v.text(1), [](const QString& s) { SettingsPassword = DecodePassword(s); });
    }
}

// Builds the whole file from the globals, DefaultInstrument and the window: fixed comment lines,
// then each key in a fixed order with its values in the order applyLine reads them.
QByteArray content(SettingsWindow& window, rt::OleDate now) {
    const clsInstrument& inst = DefaultInstrument;
    GraphColorProperties& graph = window.zvdGraph();
    const bool english = platform::LoadResText(101) == QLatin1String("EN");

    SettingsWriter w;
    w.lines({";", ";            QM-73 Data logger program"});
    // The time of this save, from `now`, as rt::GeneralDate formats it.
    w.line(QStringLiteral(";      Last update = ") + rt::GeneralDate(now));
    w.lines({";         Delimiter is tab,comma(,) character",
             ";           This file is changed set menu", ";"});
    w.line(QStringLiteral("; Copyright (C) ") +
           QString::fromUtf8(english ? MakerNameEnglish : MakerNameJapanese));
    w.lines({";", ""});
    // The run count starts again at 1 rather than overflow.
    w.key("Execute Count", {numberText(ExecuteCount == std::numeric_limits<int32_t>::max()
                                           ? int32_t(1)
                                           : int32_t(ExecuteCount + 1))});
    // Written as "ON" or "OFF", the words applyLine's flag with "ON" reads.
    w.key("Serial Log File", {SerialLogEnabled ? QStringLiteral("ON") : QStringLiteral("OFF")});
    // Quoted like the font name, so that a TAB or ";" in it reads back; an empty suffix stays
    // a key without a value.
    w.key("Factory Record Suffix",
          {FactoryRecordSuffix.isEmpty() ? QString() : quoted(FactoryRecordSuffix)});
    w.key("IrCOMM Num", {numberText(IrCommNum)});
    w.key("COMM Settings", {CommSettings});
    // A zero timeout or retry count is written as 3, the fallback applyLine uses for a value that
    // is no number: TimeoutSeconds 0 saves "Timeout\t3".
    w.key("Timeout", {numberText(TimeoutSeconds == 0 ? int16_t(3) : TimeoutSeconds)});
    w.key("Retry", {numberText(RetryLimit == 0 ? int16_t(3) : RetryLimit)});
    w.lines(
        {"", ";", "; Formats = Auto calibration, Autoload enable, Auto remove data enable", ";"});
    w.key("Auto Load Mode",
          {boolText(AutoCalibrationMode), boolText(AutoLoadMode), boolText(AutoRemoveData)});
    w.lines({"", ";", "; Formats = Name , Size , Bold , Italic , Underline (Font setting)", ";"});
    // The name is quoted so a TAB or ";" in it reads back; the size is written as a float whatever
    // type it is held in.
    w.key("Font", {quoted(SettingsFont.name), numberText(static_cast<float>(SettingsFont.size)),
                   boolText(SettingsFont.bold), boolText(SettingsFont.italic),
                   boolText(SettingsFont.underline)});
    w.lines({"", ";", "; Formats = Scale , Back , Cursor (RGB) (Color datas), Gas , Temperature ",
             ";"});
    w.key("Graph Color", {numberText(graph.ScaleColor()), numberText(graph.BackColor()),
                          numberText(graph.CursorColor()), numberText(GraphColors[3]),
                          numberText(GraphColors[4])});
    w.lines({"", ";", "; Formats = Gas1...Gas4 (Calibration Range ... Serial Value Format)", ";"});
    w.key("Calib. Range", {numberText(CalibRange[0]), numberText(CalibRange[1]),
                           numberText(CalibRange[2]), numberText(CalibRange[3])});
    w.lines({"", ";", "; Gas Instrument Information.", ";",
             "; CalibLimit, BackLightTime, Lcd Contrant, AlarmPattern,   IntervalCycle,  ID "
             "Display, Cal Disp,   Cal Proc"});
    // DispID and DispCalLimit are written True for any non-zero value, which applyLine reads back
    // as -1.
    w.key("DefaultValue1", {numberText(inst.CalLimit()), numberText(inst.LcdBackLight()),
                            numberText(inst.LcdContrast()), numberText(inst.AlarmMode()),
                            numberText(inst.Intervals()), boolText(inst.DispID() != 0),
                            boolText(inst.DispCalLimit() != 0), numberText(inst.CalCheck())});
    w.line(QStringLiteral("; LunchBreak, Confermation, AlarmSilence, Overwrite, FlowDA"));
    w.key("DefaultValue2", {numberText(inst.LunchBreak()), numberText(inst.Confermation()),
                            numberText(inst.AlarmSilence()), numberText(inst.LogOverWrite()),
                            numberText(inst.FlowValue())});
    w.lines({";", ";", "; Calibration Timer 1 : Cal.Unit On After Zero Calib, Bitween wait time."});
    w.key("CalUnitOnWait", {numberText(CalUnitOnWait)});
    w.line(QStringLiteral(
        "; Calibration Timer 2 : Span Gas valve On To Span Calib, Bitween wait time."));
    w.key("CalSpanOnWait", {numberText(CalSpanOnWait)});
    w.line(QStringLiteral(
        "; Calibration Timer 3 : Span valve Off After Cal.Unit Off, Bitween wait time."));
    w.key("CalSpanOffWait", {numberText(CalSpanOffWait)});
    w.lines({"", "; ", "; Format = SerialNo,UserID"});
    // Only checks 0 and 2 are saved, each True only when it is exactly 1.
    w.key("Data Select", {boolText(window.chkLog(0) == 1), boolText(window.chkLog(2) == 1)});
    w.lines({"", ";", "; Formats = Form status , Form width , Form height (Twips value)", ";"});
    w.key("Size Values", {numberText(window.WindowState()), numberText(window.Width()),
                          numberText(window.Height())});
    w.lines({"", ";", "; Formats = Printing Data Line Width, Printing Scale Line Width", ";"});
    w.key("Prt Width", {numberText(PrintLineWidths[0]), numberText(PrintLineWidths[1])});
    w.lines({"", ";", "; Format = True or False", ";"});
    w.key("Completely View", {boolText(CompletelyView)});
    w.lines({"", ";", "; ; Format = Before Event , After Event", ";"});
    w.key("Trend Search", {numberText(TrendSearchBefore), numberText(TrendSearchAfter)});
    w.lines({"", ";", "; Format = Folder the last report or export was saved into", ";"});
    // Empty before the first save: a key without a value.
    w.key("Save Folder",
          {LastSaveFolder.isEmpty() ? QString() : quoted(folderText(LastSaveFolder))});
    w.lines({"", ";"});
    // The password is written through EncodePassword and read back with DecodePassword.
    w.key("QM-73", {EncodePassword(SettingsPassword)});
    return w.content();
}

}  // namespace settingsfile

}  // namespace core
