#pragma once

// The communication log (SerialLog.log in the program folder), a diagnostic record: lines are
// handed to the one log writer (core/LogWriter), which appends them in order off the caller's
// thread, the file opened and closed for each, so that it is whole after every line. A line
// that cannot be written stops nothing. Also the paths of the log and of the database in the
// program folder.

#include <QString>
#include <functional>

namespace core {

// Hands on one line for the communication log: the present time as "hh:nn:ss", a blank, the
// text and CR LF, in UTF-8. It returns at once, from any thread (the link's handlers included);
// the writer appends the line after those handed on before (one handed on while the writer is
// a bound behind is counted, and told, not kept: core/LogWriter). The file is opened and closed
// for every line, so other writers can add lines between two and the file is complete after
// each.
void AppendLogLine(const QString& path, const QString& text);
// Hands on the text as one line (CR LF) without a time: the record decoders' notes.
void AppendRawLogLine(const QString& path, const QString& text);
// Hands on work on the log files (a rotation, a move aside) to the writer, which runs it after
// every line handed on before and before every line handed on after: a log moved or rotated
// holds exactly the lines written before. Its failure is told in the program's warnings.
void QueueLogJob(std::function<void()> job);
// Waits until everything handed to the log writer before is done: for a reader of the log
// files. On the window thread the window's events go on meanwhile (the user's input held); from
// the writer's own jobs it returns at once. The program's own moves of the log are queued jobs
// and need no such wait.
void FlushLog();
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
