/*
 * Implements the main module's helpers over the shared values of ModMain.h. These helpers parse
 * the command line into Switches and copy them into the globals, build locale ids, filter and trim
 * the text of identifier fields, and find the port of the instrument's USB adapter. ParseSwitches
 * only reads, so start-up parses first and then applies. FindAdapterPort works through the finder
 * and dialogs passed in, and IrCommNum is the only shared value it writes.
 */
#include "core/ModMain.h"

#include "runtime/Convert.h"
#include "runtime/Format.h"
#include "runtime/RuntimeError.h"
#include "runtime/Strings.h"

namespace core {

const QString& ProgramFolder::path() const {
    if (folder_.isEmpty())
        throw rt::RuntimeError(rt::ErrPathAccess,
                               QStringLiteral("The %1 is not set yet: no path can be built from it")
                                   .arg(QString::fromLatin1(what_)));
    return folder_;
}

void DetectWindowsVersion() {
    OsVersionCode = 0;
}

Switches ParseSwitches(const QString& commandLine) {
    const QString upper = commandLine.toUpper();
    Switches s;
    // A switch matches anywhere as a substring, so a word such as "-RESET" also sets switchR.
    s.switchR = upper.contains(QLatin1String("-R"));
    s.switchU = upper.contains(QLatin1String("-U"));
    s.debugMode = upper.contains(QLatin1String("-DEBUG"));
    return s;
}

void ApplySwitches(const Switches& switches) {
    SwitchR = switches.switchR;
    SwitchU = switches.switchU;
    DebugMode = switches.debugMode;
}

int16_t MakeLangId(uint8_t primary, uint8_t sub) {
    // The sub-language sits above a 10-bit primary: primary 9 and sub 1 give 1024 | 9 = 1033.
    return static_cast<int16_t>((sub << 10) | primary);
}

int32_t MakeLcid(int16_t languageId) {
    // Going through uint16_t widens the id without its sign, so -1 gives 65535, not -1.
    return static_cast<int32_t>(static_cast<uint16_t>(languageId));
}

QString GetLocaleText(int32_t lcType, const QLocale& locale) {
    switch (lcType) {
        case LocaleCalendarType:
            return QStringLiteral("1");
        case LocaleShortDate:
            return rt::ShortDatePattern(locale);
        default:
            return QString();
    }
}

bool IsAllowedKeyChar(int keyCode) {
    if (keyCode == 8 || keyCode == 32 || keyCode == '*' || keyCode == '-') return true;
    return (keyCode >= '0' && keyCode <= '9') || (keyCode >= 'A' && keyCode <= 'Z') ||
           (keyCode >= 'a' && keyCode <= 'z');
}

bool IsAllowedTextChar(QChar c) {
    // Backspace is refused here because IsAllowedKeyChar lets it through as a key.
    return c.unicode() != 8 && IsAllowedKeyChar(c.unicode());
}

QString EmptyToAsterisk(const QString& text) {
    const QString trimmed = rt::Trim(text);
    return trimmed.isEmpty() ? QStringLiteral("*") : trimmed;
}

int32_t LeadingNumber(const QString& text) {
    if (text.isEmpty()) return 0;
    // The space is taken by Left and dropped by Trim: "12 Alarm" gives "12 ", then 12.
    return rt::CLng(rt::Trim(rt::Left(text, rt::InStr(text, QStringLiteral(" ")))));
}

QString DropLastTwoChars(const QString& text) {
    // "abcd" gives "ab"; a text of two characters or fewer gives "".
    return text.size() >= 3 ? text.left(text.size() - 2) : QString();
}

QString LastWord(const QString& text) {
    QString t = text;
    while (t.contains(QLatin1Char(' '))) {
        const int p = rt::InStr(t, QStringLiteral(" "));
        t = rt::Trim(rt::Right(text, static_cast<int>(t.size()) - p));
    }
    return t;
}

QString StripControlChars(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.unicode() >= 32 && c.unicode() <= 127) out += c;
    return out;
}

void CopyFont(StdFont& target, const StdFont& source) {
    target.bold = source.bold;
    target.charset = source.charset;
    target.italic = source.italic;
    target.name = source.name;
    target.size = source.size;
    target.strikethrough = source.strikethrough;
    target.underline = source.underline;
    target.weight = source.weight;
}

void SetDefaultCommSettings() {
    CommSettings = QStringLiteral("921600,n,8,1");
}

void FindAdapterPort(const QString& hardwareId, platform::UsbPortFinder& finder,
                     platform::Dialogs& dialogs) {
    const std::vector<platform::PortRecord> found = finder.find(hardwareId);
    // Several matches are told here once, and AdapterPortNumber then gives 0 for them, so the link
    // uses infrared.
    if (found.size() > 1)
        dialogs.message(platform::LoadResText(20014), platform::LoadResText(20015),
                        platform::MsgIcon::Critical);
    IrCommNum = AdapterPortNumber(found);
}

int AdapterPortNumber(const std::vector<platform::PortRecord>& found) {
    return found.size() == 1 ? AdapterPortNumbers(found).front() : 0;
}

std::vector<int> AdapterPortNumbers(const std::vector<platform::PortRecord>& found) {
    std::vector<int> ports;
    for (const platform::PortRecord& record : found) {
        QString name = record.portName;
        // Only an upper-case "COM" is removed, so "COM7" gives 7.
        ports.push_back(rt::CInt(name.remove(QStringLiteral("COM"), Qt::CaseSensitive)));
    }
    return ports;
}

QString ProgramTitle() {
    // String-table entry 101 reading "JP" picks the Japanese catalogue number; any other text
    // picks the other one.
    const bool japanese = platform::LoadResText(101) == QLatin1String("JP");
    return platform::LoadResText(5001) + QStringLiteral(" [P.No.") +
           QString::fromLatin1(japanese ? CatalogueNumberJapanese : CatalogueNumberOther) +
           QLatin1Char(']');
}

}  // namespace core
