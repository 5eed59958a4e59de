#pragma once

// Where trend files lie: DataFolder/yy/mm/<name>.Dat, the year and month of the record's
// start, the name made from instrument text through the one sanitizing function that the
// writer, the reader and the deletion all go through. Nothing here looks at the disk.

#include <QString>

#include "runtime/OleDate.h"

namespace core {

// Names made from instrument text become safe file names (the writer, the reader and the
// deletion all go through this one function).
QString SanitizeFileName(const QString& name);
// DataFolder/<year>/<month>, from the pieces as they are.
QString MonthFolderIn(const QString& dataFolder, const QString& year, const QString& month);
// DataFolder/yy/mm of a record's start.
QString TrendFolder(const QString& dataFolder, rt::OleDate start);
// <month folder>/<name>.Dat, the name made safe.
QString TrendFileInFolder(const QString& monthFolder, const QString& recordName);
// DataFolder/yy/mm/<name>.Dat
QString TrendFilePath(const QString& dataFolder, rt::OleDate start, const QString& recordName);
// The data folder of a trend file (DataFolder/yy/mm/<name>.Dat).
QString DataFolderOfTrendFile(const QString& trendPath);

// The folder that holds `path`, made absolute.
QString FolderOf(const QString& path);
// Whether `folder` is named by a path of its own: an empty or relative path would name the
// folder the program was started from.
bool IsAbsoluteFolder(const QString& folder);
// Whether the real path `path` is the real folder `folder` or lies inside it.
bool LiesInside(const QString& path, const QString& folder);

}  // namespace core
