#pragma once

// How a record line reaches its record: cleaned of what no line holds, framed by its record
// number and code (a continuation line by those of the line before it), and routed by the key
// of its record number.

#include <QString>

namespace records {

// Keeps the characters of codes 32..126 (the event lines; trend lines keep 127, a repeat count).
QString CleanRecordLine(const QString& text);

// One record line after framing: its record number KK, its record code TT and the line with
// KK and TT at its front (positions count from KK), and whether it is a compressed
// continuation line.
struct FramedLine {
    QString number;
    QString code;
    QString line;
    bool compress = false;
};

// What routes a collection's lines: the record number and code of the line handled last, by
// which the next line is framed (its state is kept across a check pass).
struct LineRouter {
    QString previousNumber;
    QString previousCode;

    // Frames a cleaned line. A "/" line whose third character after the "/" passes
    // `startsRecord` names its own number and code; any other "/" line continues the previous
    // record and code with KK and TT put in front; a line without "/" is a compressed
    // continuation of the previous record and code.
    FramedLine frame(const QString& cleaned, bool (*startsRecord)(const QString&)) const;
    void remember(const FramedLine& framed) {
        previousNumber = framed.number;
        previousCode = framed.code;
    }
};

// The record key of a record number: KK followed by " L".
inline QString RecordKey(const QString& number) {
    return number + QStringLiteral(" L");
}

}  // namespace records
