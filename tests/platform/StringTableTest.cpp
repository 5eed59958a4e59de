#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <algorithm>
#include <set>
#include <utility>

#include "platform/StringTable.h"
#include "runtime/RuntimeError.h"

using platform::ExpandPlaceholders;
using platform::LoadResText;
using platform::StringTable;

TEST(LoadResText, ExpandsPlaceholders) {
    const struct {
        const char* text;
        std::initializer_list<rt::Variant> args;
        const char* expected;
    } cases[] = {
        {"~1~t~2~t~t ... COMPLETE.", {"A", "B"}, "A\tB\t\t ... COMPLETE."},
        {"a~cb~Cc", {}, "a\r\nb\r\nc"},
        {"x~Ty~tz", {}, "x\ty\tz"},
        {"~1-~3", {"a", "b"}, "a-"},     // argument 3 missing
        {"[~1][~9]", {}, "[][]"},        // no arguments at all
        {"~0~1", {"a"}, "a"},            // ~0 is always empty
        {"a~xb~Zc~~d", {}, "abcd"},      // unknown letters vanish with their "~"
        {"~1~2", {"~1", "~c"}, "~1~c"},  // argument text is not expanded again
        {"n=~1 f=~2", {int16_t(5), 20.9f}, "n=5 f=20.9"},
        {"end~", {}, "end"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandPlaceholders(QString::fromLatin1(c.text), c.args),
                  QString::fromLatin1(c.expected))
            << c.text;
}

TEST(LoadResText, TableTexts) {
    EXPECT_EQ(LoadResText(99), "It has already started.");
    EXPECT_EQ(LoadResText(5323), "Delete samples in  folder.\r\nReady?");
    EXPECT_EQ(LoadResText(6024, {"NO2", "ppm"}), "NO2\tppm\t\t ... COMPLETE.");
    EXPECT_EQ(LoadResText(4001, {"it26120913_A1"}), "New Data! Name - it26120913_A1");
}

TEST(LoadResText, MissingIdOrNullArgumentRaises) {
    try {
        LoadResText(31999);
        FAIL();
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), rt::ErrResourceNotFound);
    }
    try {
        LoadResText(4001, {rt::Variant::null()});
        FAIL();
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), rt::ErrInvalidNull);
    }
}

TEST(StringTable, LanguageCodeAndMatchingIds) {
    const StringTable& en = StringTable::of(StringTable::Language::English);
    const StringTable& ja = StringTable::of(StringTable::Language::Japanese);
    EXPECT_EQ(en.text(101), "EN");
    EXPECT_EQ(ja.text(101), "JP");
    QList<int> jaIds = ja.ids();
    jaIds.removeAll(9100);  // the alarm-trend window's label exists in Japanese only
    EXPECT_EQ(en.ids(), jaIds);
    EXPECT_TRUE(ja.contains(9100));
    // Japanese texts are translations, not copies (labels and codes aside).
    EXPECT_NE(en.text(99), ja.text(99));
    EXPECT_NE(en.text(5001), ja.text(5001));
}

TEST(StringTable, ParseKeepsSpacesAndSkipsComments) {
    const StringTable t = StringTable::parse(QStringLiteral("# c\n1\t a \r\n\n2\tb~1\nbad\n"));
    EXPECT_EQ(t.ids(), (QList<int>{1, 2}));
    EXPECT_EQ(t.text(1), " a ");
}

TEST(StringTable, SelectedLanguageDecidesLoadResText) {
    StringTable::selectLanguage(StringTable::Language::Japanese);
    const QString jp = LoadResText(101);
    StringTable::selectLanguage(StringTable::Language::English);
    EXPECT_EQ(jp, "JP");
    EXPECT_EQ(LoadResText(101), "EN");
}

// Every id that the program loads by number must exist in both tables.
TEST(StringTable, EveryIdInTheCodeExistsInBothTables) {
    const QString root = QStringLiteral(QM73_SOURCE_DIR);
    const QStringList folders = {"runtime", "platform",   "core",     "link",       "records",
                                 "graph",   "mainwindow", "printing", "alarmtrend", "app"};
    // Ids given directly, chosen by a condition, or named as Text... constants.
    const QRegularExpression call(QStringLiteral(
        "LoadResText\\(\\s*(?:[^,(){}]*\\?\\s*(\\d+)\\s*:\\s*)?(\\d+)|\\bText\\w+\\s*=\\s*(\\d+)"));
    std::set<int> ids;
    for (const QString& folder : folders) {
        QDirIterator it(root + QLatin1Char('/') + folder, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString source = QString::fromUtf8(file.readAll());
            for (auto m = call.globalMatch(source); m.hasNext();) {
                const QRegularExpressionMatch match = m.next();
                for (int group = 1; group <= 3; ++group)
                    if (!match.captured(group).isEmpty()) ids.insert(match.captured(group).toInt());
            }
        }
    }
    EXPECT_TRUE(ids.count(21001) && ids.count(21020) && ids.count(21021));  // the other forms
    for (StringTable::Language language :
         {StringTable::Language::English, StringTable::Language::Japanese})
        for (int id : ids)
            EXPECT_TRUE(StringTable::of(language).contains(id)) << "id " << id << " missing";
}

// Run in a child process whose locale the parent sets; skipped in a normal run.
TEST(StringTableLocale, ChildReportsTheSystemLanguage) {
    const QByteArray expected = qgetenv("QM73_EXPECT_LANGUAGE");
    if (expected.isEmpty()) GTEST_SKIP() << "runs only as a child of SystemLocaleChoosesTheTexts";
    const bool japanese = StringTable::systemLanguage() == StringTable::Language::Japanese;
    EXPECT_EQ(japanese ? QByteArray("ja") : QByteArray("en"), expected);
    StringTable::selectLanguage(StringTable::systemLanguage());
    EXPECT_EQ(StringTable::current().text(101), japanese ? "JP" : "EN");
}

TEST(StringTableLocale, SystemLocaleChoosesTheTexts) {
    const std::pair<const char*, const char*> cases[] = {
        {"ja_JP.UTF-8", "ja"}, {"en_US.UTF-8", "en"}, {"de_DE.UTF-8", "en"}};
    for (const auto& [locale, expected] : cases) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"})
            env.remove(name);
        env.insert("LANG", locale);
        env.insert("QM73_EXPECT_LANGUAGE", expected);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=StringTableLocale.ChildReportsTheSystemLanguage"});
        ASSERT_TRUE(child.waitForFinished(60000)) << locale;
        EXPECT_EQ(child.exitCode(), 0) << locale << "\n" << child.readAll().toStdString();
    }
}

// One Japanese word per thing across the program's own texts: the instrument is 計器, its
// adapter the USBシリアル変換器. The texts the original program had keep their own words.
TEST(StringTable, TheJapaneseTextsCallTheInstrumentAndTheAdapterOneWayEach) {
    const QList<int> ownWordsKept = {3001, 21015, 21016, 21017};
    const StringTable& ja = StringTable::of(StringTable::Language::Japanese);
    for (const int id : ja.ids()) {
        if (ownWordsKept.contains(id)) continue;
        const QString text = ja.text(id);
        for (const char* other : {"機器", "測定器", "アダプター", "アダプタ"})
            EXPECT_FALSE(text.contains(QString::fromUtf8(other)))
                << id << ": " << text.toStdString();
    }
}

// The texts into which Japanese words are inserted as a part of the sentence (a kind of stored
// data, "最終校正"; the list of what an instrument received; a sentence of what became of it),
// and the argument that holds them: words that no space sets off.
const std::pair<int, int> InsertedWords[] = {{5846, 2}, {5848, 1}, {5766, 1}, {5767, 1}, {5782, 3},
                                             {5783, 3}, {5768, 1}, {5913, 3}, {5914, 3}, {5915, 3}};

// One style across the Japanese texts. Beside Japanese words the brackets, colons and marks
// are full-width (a file dialog's name patterns such as "(*.csv)" keep their own); an inserted
// value is set off by a space on each side, and only a count is joined to its counter (~2行目,
// ~1秒) and an inserted word to the words around it; a value the English quotes is in 「」,
// and no other.
TEST(StringTable, TheJapaneseTextsKeepOneStyleOfBracketsColonsAndSpaces) {
    const QString letter = QStringLiteral("[\\x{3040}-\\x{30ff}\\x{4e00}-\\x{9fff}]");
    const QRegularExpression japanese(letter);
    const QRegularExpression namePattern(QStringLiteral("\\(\\*\\.\\w+\\)"));
    const QRegularExpression halfWidth(QStringLiteral("[():?!]"));
    const QRegularExpression joined(QStringLiteral("(?<=%1)~\\d|~\\d(?=%1)").arg(letter));
    const QRegularExpression count(QStringLiteral("^~\\d(行|バイト|秒|個|サンプル|件|項目|回)"));
    const QRegularExpression quotedEn(QStringLiteral("\"(~\\d)\""));
    const QRegularExpression quotedJa(QStringLiteral("「(~\\d)」"));
    const auto quoted = [](const QString& text, const QRegularExpression& quote) {
        QStringList values;
        for (auto m = quote.globalMatch(text); m.hasNext();)
            values << m.next().captured(1);
        values.sort();
        return values;
    };
    const StringTable& en = StringTable::of(StringTable::Language::English);
    const StringTable& ja = StringTable::of(StringTable::Language::Japanese);
    int checked = 0;
    for (const int id : ja.ids()) {
        const QString text = ja.text(id);
        if (!text.contains(japanese)) continue;
        ++checked;
        SCOPED_TRACE(QStringLiteral("%1: %2").arg(id).arg(text).toStdString());
        EXPECT_FALSE(QString(text).remove(namePattern).contains(halfWidth));
        for (auto m = joined.globalMatch(text); m.hasNext();) {
            const QRegularExpressionMatch match = m.next();
            const std::pair<int, int> inserted{id, match.captured().mid(1).toInt()};
            if (std::find(std::begin(InsertedWords), std::end(InsertedWords), inserted) !=
                std::end(InsertedWords))
                continue;
            EXPECT_TRUE(count.match(text.mid(match.capturedStart())).hasMatch());
        }
        if (en.contains(id)) {
            EXPECT_EQ(quoted(text, quotedJa), quoted(en.text(id), quotedEn));
        }
    }
    EXPECT_GT(checked, 400);
}

// A Japanese word inserted into a sentence (a kind of stored data) is a part of it: no space on
// either side, as the words around it have none.
TEST(StringTable, AnInsertedJapaneseWordIsJoinedToTheSentence) {
    const StringTable& ja = StringTable::of(StringTable::Language::Japanese);
    for (const auto& [id, argument] : InsertedWords) {
        const QString text = ja.text(id);
        const QString value = QStringLiteral("~%1").arg(argument);
        SCOPED_TRACE(QStringLiteral("%1: %2").arg(id).arg(text).toStdString());
        ASSERT_TRUE(text.contains(value));
        EXPECT_FALSE(text.contains(QLatin1Char(' ') + value));
        EXPECT_FALSE(text.contains(value + QLatin1Char(' ')));
    }
}

// A cause inserted into a text that holds it in brackets nests no brackets of its own there:
// none of the Japanese texts, with a typical cause inserted, has a bracket inside a bracket or
// two brackets in a row ("））", "）（"). The causes are those in the user's words
// (platform/Causes.h) and the reasons a settings file, a trend file or the data folder gives;
// a deletion that deleted nothing tells the program's own words of the failure, which carry a
// cause of their own.
TEST(StringTable, AnInsertedCauseNestsNoBrackets) {
    const StringTable& ja = StringTable::of(StringTable::Language::Japanese);
    QStringList causes;
    for (int id = 5930; id <= 5939; ++id)
        causes << ja.text(id);
    for (int id = 5971; id <= 5978; ++id)
        causes << ja.text(id);
    causes << ja.text(5781) << ja.text(5840) << ja.text(5957)
           << ExpandPlaceholders(ja.text(5881), {"/mnt/data"});
    const QString ownWords =
        ExpandPlaceholders(ja.text(5940), {"A1", "/data/a.Dat", ja.text(5934)});
    // Each text and the argument that holds the cause.
    const struct {
        int id;
        int argument;
        bool ownWords;
    } holders[] = {
        {5481, 2, false}, {5482, 2, false}, {5486, 1, true},  {5491, 2, false}, {5498, 2, false},
        {5791, 2, false}, {5793, 2, false}, {5796, 2, false}, {5847, 2, false}, {5861, 2, false},
        {5863, 1, true},  {5884, 2, false}, {5885, 2, false}, {5919, 2, false}, {5940, 3, false},
        {5951, 2, false}, {5952, 1, false}, {5953, 2, false}, {5954, 2, false}, {5955, 3, false},
        {5956, 2, false}, {5980, 3, false}, {5988, 2, false},
    };
    const auto depth = [](const QString& text) {
        int deepest = 0, open = 0;
        for (const QChar c : text) {
            if (c == QChar(0xff08)) deepest = std::max(deepest, ++open);
            if (c == QChar(0xff09)) --open;
        }
        return deepest;
    };
    for (const auto& holder : holders) {
        QStringList inserted = causes;
        if (holder.ownWords) inserted << ownWords;
        for (const QString& cause : inserted) {
            QString text = ja.text(holder.id);
            for (int n = 1; n <= 9; ++n)
                text.replace(QStringLiteral("~%1").arg(n),
                             n == holder.argument ? cause : QStringLiteral("/data/x"));
            SCOPED_TRACE(QStringLiteral("%1: %2").arg(holder.id).arg(text).toStdString());
            EXPECT_LE(depth(text), 1);
            EXPECT_FALSE(text.contains(QStringLiteral("））")));
            EXPECT_FALSE(text.contains(QStringLiteral("）（")));
        }
    }
}
