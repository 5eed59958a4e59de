#pragma once

// The communication log (SerialLog.log in the program folder), a diagnostic record: lines are
// appended one at a time, the file opened and closed for each, so that it is whole after every
// line. Also the paths of the log and of the database in the program folder.

#include <QString>

namespace core {

// Appends one line to the communication log: the present time as "hh:nn:ss", a blank, the
// text and CR LF. The file is opened and closed for every line, so other writers can add
// lines between two and the file is complete after each. Raises error 75 when the file cannot
// be written.
void AppendLogLine(const QString& path, const QString& text);
// Appends the text as one line (CR LF) without a time: the record decoders' notes.
void AppendRawLogLine(const QString& path, const QString& text);
// Notes the system's or the engine's own words of a refusal that the user is told in the
// program's words: a line "<<< text >>>" of the communication log. While the log is held (the
// start-up, before the log of the run is begun) the lines wait and go in when it is released.
// A line that cannot be written goes to the program's warnings: the log is a diagnostic record.
void LogDetail(const QString& text);
void HoldLogDetails();
void ReleaseLogDetails();
// SerialLog.log in the program folder.
QString SerialLogPath();
// QM73.mdb in the program folder.
QString DatabasePath();

}  // namespace core
