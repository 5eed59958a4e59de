// A box's or a red line's text wraps between words only: a Japanese word, or a folder's name
// with a hyphen in a path, never ends one line and goes on on the next, at whatever width the
// text is laid out; and the text still wraps, at the starts of its phrases.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetricsF>
#include <QTextLayout>
#include <set>

#include "platform/WordBreaks.h"

namespace {

using platform::KeepWordsWhole;
using platform::WithoutWordJoiners;

// Where the lines of a text start when it is laid out `width` pixels wide, as positions in the
// text without the joiners.
std::set<qsizetype> lineStarts(const QString& text, const QFont& font, int width) {
    const QString shown = KeepWordsWhole(text);
    QTextLayout layout(shown, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    std::set<qsizetype> starts;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // The position in the text as written: the joiners before it do not count.
        starts.insert(WithoutWordJoiners(shown.left(line.textStart())).size());
    }
    layout.endLayout();
    return starts;
}

QFont japaneseFont() {
    QFont font(QStringLiteral("IPAGothic"));
    font.setPointSize(9);
    return font;
}

struct Case {
    const char* text;
    std::vector<const char*> words;  // never split over two lines
    const char* phrase;              // a line starts here at some width
};

const Case Cases[] = {
    {"ロックファイルがないとプログラムは動作できないため、終了します。",
     {"ロックファイルが", "プログラムは", "動作できないため、", "終了します。"},
     "終了します。"},
    {"ユーザーIDを入力してください。", {"ユーザーIDを", "入力してください。"}, "入力して"},
    {"QM-73の電源が入っていることを確認してください。",
     {"QM-73の", "電源が", "入っていることを", "確認してください。"},
     "確認して"},
    {"プログラムの二重起動を防ぐロックファイル /tmp/app_tests-tdgeIe/QM73.lock を作成できません"
     "（通常のファイルではありません）。",
     {"app_tests-tdgeIe", "作成できません", "ファイルでは", "ありません）。"},
     "（通常の"},
    {"改めてシリアル番号を問い合わせたところ、受け取ったのはユーザーIDです。",
     {"問い合わせたところ、", "受け取ったのは", "番号を"},
     "問い合わせた"},
    {"The lock file /tmp/app_tests-FLFJWI/QM73.lock cannot be made.",
     {"app_tests-FLFJWI"},
     "cannot"},
};

TEST(WordBreaks, NoWordIsSplitAtAnyWidthYetTheTextStillWraps) {
    const QFont font = japaneseFont();
    for (const Case& c : Cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        bool phraseStartedALine = false;
        for (int width = 30; width <= 420; width += 3) {
            const std::set<qsizetype> starts = lineStarts(text, font, width);
            for (const char* word : c.words) {
                const QString w = QString::fromUtf8(word);
                const qsizetype at = text.indexOf(w);
                ASSERT_GE(at, 0) << word;
                for (qsizetype inside = at + 1; inside < at + w.size(); ++inside)
                    EXPECT_FALSE(starts.count(inside))
                        << word << " split at " << inside - at << ", " << width << " px";
            }
            if (starts.count(text.indexOf(QString::fromUtf8(c.phrase)))) phraseStartedALine = true;
        }
        EXPECT_TRUE(phraseStartedALine) << c.phrase;
    }
}

TEST(WordBreaks, TheJoinersAreInvisibleAndGoAwayAgain) {
    const QFont font = japaneseFont();
    const QFontMetricsF metrics(font);
    for (const Case& c : Cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WithoutWordJoiners(KeepWordsWhole(text)), text);
        EXPECT_NEAR(metrics.horizontalAdvance(KeepWordsWhole(text)),
                    metrics.horizontalAdvance(text), 0.5);
    }
    // An English text without a path is left as it is.
    for (const char* plain : {"QM-73 No Response. Check Port,Cable And Power.",
                              "Download (3 of 6) failed: non-stop", ""})
        EXPECT_EQ(KeepWordsWhole(QString::fromUtf8(plain)), QString::fromUtf8(plain)) << plain;
}

}  // namespace
