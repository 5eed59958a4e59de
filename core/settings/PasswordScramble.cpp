// The scrambling of the stored password: reversible, two characters per byte, and readable
// back whatever code page an older installation wrote the password in.
#include "core/settings/PasswordScramble.h"

#include <QByteArray>
#include <QStringDecoder>

#include "runtime/RuntimeError.h"

namespace core {

namespace {

// Characters are scrambled as bytes: ANSI text as the single bytes it always was, any other
// text as its UTF-8 bytes.
QByteArray passwordBytes(const QString& text) {
    for (QChar c : text)
        if (c.unicode() > 0xFF) return text.toUtf8();
    return text.toLatin1();
}

// UTF-8 text, or Latin-1 when the bytes are not valid UTF-8 (text written by an older
// installation in a single-byte code page is read rather than refused).
QString decodeUtf8OrLatin1(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

}  // namespace

QString ScrambleText(const QString& text) {
    const QByteArray bytes = passwordBytes(text);
    QString out;
    out.reserve(bytes.size() * 2);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int v = static_cast<unsigned char>(bytes.at(i)) + static_cast<int>(i);
        out += QChar((v & 15) + 70);
        out += QChar(v / 16 + 70);
    }
    return out;
}

QString UnscrambleText(const QString& text) {
    QByteArray bytes;
    for (qsizetype k = 0; 2 * k + 1 < text.size(); ++k) {
        const int a = text.at(2 * k).unicode();
        const int b = text.at(2 * k + 1).unicode();
        const int code = (b - 70) * 16 + ((a - 70) & 15) - static_cast<int>(k);
        if (code < 0 || code > 255) throw rt::RuntimeError(rt::ErrInvalidCall);
        bytes.append(static_cast<char>(code));
    }
    return decodeUtf8OrLatin1(bytes);
}

QString EncodePassword(const QString& password) {
    return ScrambleText(ScrambleText(password));
}
QString DecodePassword(const QString& stored) {
    return UnscrambleText(UnscrambleText(stored));
}

}  // namespace core
