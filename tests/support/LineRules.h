#pragma once

// Where the lines of a text shown in a box, the status log or a notice may begin, checked on the
// lines the widget laid out: English between words, a path after a "/" but never after a hyphen
// of its names, Japanese between characters but never before a closing mark or a small kana nor
// after an opening bracket; every line within the width; the widget holding the text as written.

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <vector>

namespace testsupport {

struct LineCase {
    const char* name;
    QString text;
    QString path;  // the path in the text, if any
};

inline std::vector<LineCase> LineCases() {
    const QString lock = QStringLiteral("/tmp/app_tests-tdgeIe/QM73.lock");
    const QString data = QStringLiteral("/home/operator/.local/share/qm73-data/Data/26/05");
    return {
        {"an English sentence with a path",
         QStringLiteral("The trend file could not be kept in the folder %1 of the program's data "
                        "(the disk is full).")
             .arg(data),
         data},
        {"a Japanese sentence",
         QStringLiteral("ロックファイルがないとプログラムは動作できないため、終了します。"),
         {}},
        {"small kana and brackets",
         QStringLiteral(
             "ちょっと待ってください。キャッシュ、ジャーナル、ファイルを「確認」しています"
             "（シャットダウンしないでください）。"),
         {}},
        {"a Japanese sentence with a path",
         QStringLiteral("プログラムの二重起動を防ぐロックファイル %1 を作成できません"
                        "（通常のファイルではありません）。")
             .arg(lock),
         lock},
    };
}

// Where each line of the document begins, as positions in its text.
inline std::vector<int> LineStarts(const QTextDocument& document) {
    std::vector<int> starts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i)
            starts.push_back(block.position() + layout->lineAt(i).textStart());
    }
    return starts;
}

inline int LineCount(const QTextDocument& document) {
    return static_cast<int>(LineStarts(document).size());
}

// Whether a line may begin at `at`, by the rule above; the reason when it may not.
inline QString WhyNoLineBeginsAt(const QString& text, const QString& path, int at) {
    const QChar before = text[at - 1];
    if (before == u'\n') return {};
    const QChar after = text[at];
    const qsizetype pathAt = path.isEmpty() ? -1 : text.indexOf(path);
    const bool inPath = pathAt >= 0 && at > pathAt && at < pathAt + path.size();
    if (inPath && before == u'-') return QStringLiteral("after a hyphen inside the path");
    const auto latin = [](QChar c) { return c.unicode() < 0x3000 && !c.isSpace(); };
    if (latin(before) && latin(after) && !(inPath && before == u'/'))
        return QStringLiteral("inside a word");
    if (QStringView(
            u"、。，．！？：；」』）】〕］｝〉》ゃゅょっぁぃぅぇぉゎャュョッァィゥェォヮヵヶー・…")
            .contains(after))
        return QStringLiteral("before a closing mark or a small kana");
    if (QStringView(u"「『（【〔［｛〈《").contains(before))
        return QStringLiteral("after an opening bracket");
    return {};
}

// The document laid out `width` wide holds the case's text as written, its lines begin only where
// the rule lets them and none is wider than the width.
inline ::testing::AssertionResult LinesKeepTheRule(const QTextDocument& document,
                                                   const QString& text, const QString& path,
                                                   qreal width) {
    if (document.toPlainText() != text)
        return ::testing::AssertionFailure() << "holds " << document.toPlainText().toStdString();
    for (const int at : LineStarts(document)) {
        if (at == 0) continue;
        const QString why = WhyNoLineBeginsAt(text, path, at);
        if (!why.isEmpty())
            return ::testing::AssertionFailure()
                   << "a line begins " << why.toStdString() << " at " << at << ": "
                   << text.left(at).toStdString() << " / " << text.mid(at).toStdString();
    }
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        for (int i = 0; i < layout->lineCount(); ++i)
            if (layout->lineAt(i).naturalTextWidth() > width + 0.5)
                return ::testing::AssertionFailure()
                       << "a line " << layout->lineAt(i).naturalTextWidth() << " wide in " << width;
    }
    return ::testing::AssertionSuccess();
}

// Whether a line begins inside the path, after one of its "/".
inline bool APathLineBegins(const QTextDocument& document, const QString& path) {
    const qsizetype pathAt = document.toPlainText().indexOf(path);
    for (const int at : LineStarts(document))
        if (pathAt >= 0 && at > pathAt && at < pathAt + path.size()) return true;
    return false;
}

}  // namespace testsupport
