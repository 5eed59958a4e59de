#include "platform/WordBreaks.h"

#include <QList>

namespace platform {

namespace {

constexpr QChar WordJoiner(0x2060);
constexpr QChar BreakHere(0x200B);  // zero width space: a wrap may come here

enum class Kind {
    Space,
    Kana,   // hiragana: the endings and particles that close a phrase
    Word,   // kanji, katakana, full-width letters and digits
    Pause,  // comma, full stop and the like
    Open,   // an opening bracket
    Close,  // a closing bracket
    Latin,  // anything else
};

bool within(char16_t c, char16_t low, char16_t high) {
    return c >= low && c <= high;
}

Kind kindOf(QChar ch) {
    const char16_t c = ch.unicode();
    if (ch.isSpace()) return Kind::Space;
    if (within(c, 0x3041, 0x309F)) return Kind::Kana;
    switch (c) {
        case u'、':
        case u'。':
        case u'，':
        case u'．':
        case u'！':
        case u'？':
        case u'：':
        case u'；':
        case u'…':
        case u'‥':
            return Kind::Pause;
        case u'「':
        case u'『':
        case u'（':
        case u'【':
        case u'〔':
        case u'［':
        case u'｛':
        case u'〈':
        case u'《':
        case u'〖':
        case u'〘':
        case u'(':
        case u'[':
            return Kind::Open;
        case u'」':
        case u'』':
        case u'）':
        case u'】':
        case u'〕':
        case u'］':
        case u'｝':
        case u'〉':
        case u'》':
        case u'〗':
        case u'〙':
        case u')':
        case u']':
            return Kind::Close;
        default:
            break;
    }
    if (within(c, 0x30A0, 0x30FF) || within(c, 0x31F0, 0x31FF) || within(c, 0x3400, 0x4DBF) ||
        within(c, 0x4E00, 0x9FFF) || within(c, 0xF900, 0xFAFF) || within(c, 0x3005, 0x3007) ||
        within(c, 0xFF10, 0xFF19) || within(c, 0xFF21, 0xFF3A) || within(c, 0xFF41, 0xFF5A) ||
        within(c, 0xFF66, 0xFF9F))
        return Kind::Word;
    return Kind::Latin;
}

// Japanese, whose lines the toolkit wraps between any two characters.
bool japanese(QChar ch) {
    const char16_t c = ch.unicode();
    return within(c, 0x3000, 0x9FFF) || within(c, 0xF900, 0xFAFF) || within(c, 0xFF00, 0xFFEF);
}

// A kana alone between two kanji is a particle ("番号を入力") or part of a word ("問い合わせ",
// "受け取る"); these are the particles.
bool particle(QChar c) {
    return QStringView(u"はがをにでとのへもやかな").contains(c);
}

// Whether a line may wrap between two characters, one of them Japanese. `kana`: the run of kana
// that ends with the character before, if any.
bool phraseBoundary(Kind before, Kind after, QStringView kana) {
    if (after == Kind::Pause || after == Kind::Close) return false;
    if (before == Kind::Pause) return true;
    if (before == Kind::Close) return after != Kind::Kana;
    if (after == Kind::Open) return before != Kind::Open;
    if (before != Kind::Kana || (after != Kind::Word && after != Kind::Latin)) return false;
    return kana.size() > 1 || particle(kana.front());
}

// The characters of the text that are a hyphen inside a path ("/tmp/a-b/c"), after which the
// line must not wrap.
QList<bool> hyphensInPaths(const QString& text) {
    QList<bool> inPath(text.size(), false);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !text[end].isSpace())
            ++end;
        const QStringView token = QStringView(text).mid(start, end - start);
        if (token.contains(u'/') || token.contains(u'\\')) {
            for (qsizetype i = start; i + 1 < end; ++i)
                inPath[i] = text[i] == u'-';
        }
        start = end + 1;
    }
    return inPath;
}

}  // namespace

QString KeepWordsWhole(const QString& text) {
    const QList<bool> pathHyphen = hyphensInPaths(text);
    QString out;
    out.reserve(text.size() * 2);
    qsizetype kanaStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        out += text[i];
        if (i + 1 == text.size()) break;
        const QChar a = text[i], b = text[i + 1];
        const Kind before = kindOf(a), after = kindOf(b);
        if (before != Kind::Kana) kanaStart = i + 1;
        if (before == Kind::Space || after == Kind::Space) continue;
        // A surrogate pair is one character.
        if (a.isHighSurrogate()) continue;
        if (pathHyphen[i]) {
            out += WordJoiner;
        } else if (japanese(a) || japanese(b)) {
            const QStringView kana = QStringView(text).mid(kanaStart, i + 1 - kanaStart);
            out += phraseBoundary(before, after, kana) ? BreakHere : WordJoiner;
        }
    }
    return out;
}

QString WithoutWordJoiners(const QString& text) {
    QString out = text;
    out.remove(WordJoiner);
    out.remove(BreakHere);
    return out;
}

}  // namespace platform
