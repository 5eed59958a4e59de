/*
 * Loads the English and Japanese message tables from resource files, picks one by the chosen or
 * system language, and expands "~" placeholders in the texts fetched. parse() builds each table,
 * of() loads both tables on its first call and keeps them, current() falls back to the system
 * language until selectLanguage() is called, and LoadResText() joins the lookup and the expansion.
 */
#include "platform/StringTable.h"

#include "platform/QtTexts.h"

#include <QFile>
#include <QLocale>
#include <algorithm>
#include <optional>

#include "resources/Resources.h"
#include "runtime/RuntimeError.h"

namespace platform {

namespace {

StringTable load(const QString& path) {
    QFile file(path);
    // An unreadable file raises the file-not-found error from inside of()'s static initialisation,
    // so the first lookup of any text fails.
    if (!file.open(QIODevice::ReadOnly))
        throw rt::RuntimeError(rt::ErrFileNotFound, QStringLiteral("Cannot read ") + path);
    return StringTable::parse(QString::fromUtf8(file.readAll()));
}

std::optional<StringTable::Language>& chosenLanguage() {
    static std::optional<StringTable::Language> language;
    return language;
}

}  // namespace

StringTable StringTable::parse(const QString& content) {
    StringTable table;
    const QStringList lines = content.split(QLatin1Char('\n'));
    // Lines are split on LF only; the copy lets a trailing CR be chopped, so CRLF files parse the
    // same.
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // Lines without a tab or with an empty id are skipped, as are ids that are not numbers; a
        // repeated id keeps its last text, since insert replaces.
        if (tab <= 0) continue;
        bool ok = false;
        const int id = line.left(tab).toInt(&ok);
        if (ok) table.texts_.insert(id, line.mid(tab + 1));
    }
    return table;
}

const StringTable& StringTable::of(Language language) {
    static const StringTable english = load(resources::englishStringTable());
    static const StringTable japanese = load(resources::japaneseStringTable());
    return language == Language::Japanese ? japanese : english;
}

StringTable::Language StringTable::systemLanguage() {
    return QLocale::system().language() == QLocale::Japanese ? Language::Japanese
                                                             : Language::English;
}

void StringTable::selectLanguage(Language language) {
    chosenLanguage() = language;
    UseQtTextsOf(language);
}

const StringTable& StringTable::current() {
    // The system language is read once and kept, so a later locale change takes effect only
    // through selectLanguage().
    if (!chosenLanguage()) chosenLanguage() = systemLanguage();
    return of(*chosenLanguage());
}

QString StringTable::text(int id) const {
    const auto it = texts_.constFind(id);
    if (it == texts_.constEnd())
        throw rt::RuntimeError(rt::ErrResourceNotFound,
                               QStringLiteral("Resource with identifier '%1' not found").arg(id));
    return *it;
}

QList<int> StringTable::ids() const {
    QList<int> list = texts_.keys();
    // Sorted, because QHash returns its keys in no fixed order.
    std::sort(list.begin(), list.end());
    return list;
}

QString ExpandPlaceholders(const QString& text, std::initializer_list<rt::Variant> arguments) {
    QString out;
    out.reserve(text.size() + 16);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if (ch != QLatin1Char('~')) {
            out += ch;
            continue;
        }
        // For "~2 of ~1" with arguments "A", "B" the result is "B of A"; "~0" or a digit beyond
        // the arguments given adds nothing.
        if (i + 1 >= text.size()) break;  // a lone "~" at the end goes like any other
        const QChar c = text.at(++i);
        if (c == QLatin1Char('c') || c == QLatin1Char('C')) {
            out += QLatin1String("\r\n");
        } else if (c == QLatin1Char('t') || c == QLatin1Char('T')) {
            out += QLatin1Char('\t');
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            const int n = c.digitValue();
            if (n >= 1 && static_cast<size_t>(n) <= arguments.size())
                out += std::data(arguments)[n - 1].toText();
        }
        // Any other character after "~" goes together with the "~".
    }
    return out;
}

QString LoadResText(int id, std::initializer_list<rt::Variant> arguments) {
    return ExpandPlaceholders(StringTable::current().text(id), arguments);
}

}  // namespace platform
