#pragma once

#include <QString>

// The reversible scrambling of the password the settings file stores: characters as bytes
// (ANSI text as its single bytes, any other text as UTF-8), each byte as two characters.
namespace core {

// Two characters per byte of the text.
QString ScrambleText(const QString& text);
// Raises error 5 when a pair does not stand for a character.
QString UnscrambleText(const QString& text);

// The password as the file holds it (scrambled twice) and back.
QString EncodePassword(const QString& password);
QString DecodePassword(const QString& stored);

}  // namespace core
