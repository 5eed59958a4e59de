#pragma once

#include <QString>

namespace comm {

// A serial number as an instrument gave it is untrusted text: shown to the user, it keeps one
// line and a bounded width. Every character that does not print (a control byte, a line break)
// shows as "?", and a serial number longer than any the instrument keeps is cut, its end shown
// as "...". Only what is shown changes: the identity keeps what the instrument gave.
QString ShownSerialNo(const QString& serialNo);

// The most characters of a serial number shown.
inline constexpr qsizetype ShownSerialNoWidth = 24;

}  // namespace comm
