#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "core/trendstore/NothingKeptAside.h"

namespace testsupport {

// A file's bytes; empty when it cannot be read.
inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The data folder's note that nothing is kept aside there: the program's own, no trend file.
inline bool isDataFolderNote(const QString& path) {
    return QFileInfo(path).fileName() == QLatin1String(core::NothingKeptAsideNote);
}

// Every file under `folder` but its note, by its path inside it, sorted.
inline QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (const QString path = it.next(); !isDataFolderNote(path))
            files << QDir(folder).relativeFilePath(path);
    files.sort();
    return files;
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace testsupport
