#pragma once

#include <QString>

// Where the save dialogs of the PDF report and of the export open: in the folder the last file
// of either was saved into, while that folder is there; else in the user's documents folder, or
// the home folder when the system names none that exists. Only a file that was written moves it.
namespace core {

// The folder the last report or export was saved into; empty when none ever was. The settings
// file keeps it between runs ("Save Folder").
inline QString LastSaveFolder;

// The folder a save dialog proposes now.
QString ProposedSaveFolder();

// The file at `path` was written whole: its folder is the next one proposed.
void RememberSavedFile(const QString& path);

}  // namespace core
