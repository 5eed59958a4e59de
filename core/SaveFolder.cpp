#include "core/SaveFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace core {

namespace {

// A folder that is there now; a relative path (a hand-edited settings file) would name a
// place in whatever folder the program was started from, and is none.
bool isFolder(const QString& path) {
    return !path.isEmpty() && QDir::isAbsolutePath(path) && QFileInfo(path).isDir();
}

}  // namespace

QString ProposedSaveFolder() {
    if (isFolder(LastSaveFolder)) return LastSaveFolder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (isFolder(documents)) return documents;
    return QDir::homePath();
}

void RememberSavedFile(const QString& path) {
    LastSaveFolder = QFileInfo(path).absolutePath();
}

}  // namespace core
