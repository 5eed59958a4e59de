/*
 * Builds trend file paths as plain strings: the data folder, year and month folders taken from the
 * record's start as two digits each, and a sanitized name with ".Dat". It also walks a path back
 * up to its folders and tests whether one folder lies inside another by comparing prefixes. Only
 * FolderOf looks beyond the string, resolving a relative path against the current folder.
 */
#include "core/trendstore/TrendPaths.h"

#include <QDir>
#include <QFileInfo>

#include "runtime/Format.h"

namespace core {

QString SanitizeFileName(const QString& name) {
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        const bool bad = c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c);
        out += bad ? QLatin1Char('_') : c;
    }
    // A name of only "." or ".." would name the month folder itself or the year folder above it,
    // so its dots become "_" or "__". Otherwise control codes and path or wildcard characters each
    // become '_', so "A/B:C" gives "A_B_C".
    if (out == QLatin1String(".") || out == QLatin1String(".."))
        out.replace(QLatin1Char('.'), QLatin1Char('_'));
    return out;
}

QString MonthFolderIn(const QString& dataFolder, const QString& year, const QString& month) {
    return dataFolder + QLatin1Char('/') + year + QLatin1Char('/') + month;
}

QString TrendFolder(const QString& dataFolder, rt::OleDate start) {
    return MonthFolderIn(dataFolder, rt::FormatDate(start, QStringLiteral("yy")),
                         rt::FormatDate(start, QStringLiteral("mm")));
}

QString TrendFileInFolder(const QString& monthFolder, const QString& recordName) {
    return monthFolder + QLatin1Char('/') + SanitizeFileName(recordName) + QStringLiteral(".Dat");
}

QString TrendFilePath(const QString& dataFolder, rt::OleDate start, const QString& recordName) {
    return TrendFileInFolder(TrendFolder(dataFolder, start), recordName);
}

QString DataFolderOfTrendFile(const QString& trendPath) {
    // Three steps up: from the file to its month folder, then the year folder, then the data
    // folder.
    return FolderOf(FolderOf(FolderOf(QDir::cleanPath(trendPath))));
}

QString FolderOf(const QString& path) {
    return QFileInfo(path).absolutePath();
}

bool IsAbsoluteFolder(const QString& folder) {
    return !folder.isEmpty() && !QDir::isRelativePath(folder);
}

bool LiesInside(const QString& path, const QString& folder) {
    if (path.isEmpty() || folder.isEmpty()) return false;
    if (path == folder) return true;
    // The added slash keeps "/data2" from counting as inside "/data". Nothing is cleaned here, so
    // both paths must already be in the same form.
    return path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

}  // namespace core
