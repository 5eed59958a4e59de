#pragma once

// A folder's entries as the system names them: by the bytes of their names, so that a name
// that is no valid text (written under another encoding) is listed, kept or removed like any
// other, and never through a link.

#include <QByteArray>
#include <QString>
#include <vector>

namespace core {

// An entry of a folder: its path by the system's bytes, and whether it is a folder (never
// through a link) or a regular file.
struct FolderEntry {
    QByteArray name;
    bool folder = false, file = false;
};
// The entries of a folder. `read`, when given, is set false when the folder is there but could
// not be read whole.
std::vector<FolderEntry> FolderEntries(const QByteArray& folder, bool* read = nullptr);

// An entry that could not be removed, with the system's reason.
struct RemovalFailure {
    QString path;
    QString reason;
};

}  // namespace core
