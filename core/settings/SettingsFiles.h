#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

#include "core/settings/Settings.h"
#include "runtime/OleDate.h"
#include "runtime/RuntimeError.h"

// What the files of the settings file share among themselves; the rest of the program goes
// through core/settings/Settings.h.
namespace core {

class clsToken;

namespace settingsfile {

// What the last reading of a settings file found decides what its next save does. The file
// whose last reading stopped at a damaged line: the next save keeps it as it was before
// replacing it. Empty when there is none.
extern QString damagedFile;
// The settings file whose last reading could not read it at all: no save writes over it.
extern QString unreadableFile;

// The temporary file of a save is the settings file's name with this suffix.
QString temporarySuffix();

// The file's syntax, as content() writes it: a key and its values apart by TABs, a text in
// single quotes (which keep TABs and ";" inside it), a comment from ";" to the line's end.
void setSyntax(clsToken& token);
// Takes one key line (its key in upper case, its values from token 1 on) into the settings
// values, DefaultInstrument, SettingsFont and the window; an unknown key changes nothing.
// Raises rt::RuntimeError for a value that cannot be taken.
void applyLine(const QString& key, const clsToken& token, SettingsWindow& window);
// The whole file as a save writes it: every key in its fixed order among its comments, UTF-8
// with CR LF line ends.
QByteArray content(SettingsWindow& window, rt::OleDate now);

// Copies a settings file whose reading stopped at a damaged line to its backup. Its steps on the
// disk are taken on the calling thread (the save's worker), and raise what the disk raises.
void keepDamagedFile(const QString& path);
// What a backup that failed with `error` tells the user: the files and the cause. On the window
// thread: the system's own words go to the serial log.
rt::RuntimeError backupNotKept(const QString& path, const std::exception& error);

}  // namespace settingsfile

}  // namespace core
