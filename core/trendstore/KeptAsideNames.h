#pragma once

// The names of the files beside a trend file that are not the trend file yet, or any more:
// "<trend file>.part" while its samples arrive, never whole for sure, so the next start removes
// it; "<trend file>.<SeqNo>.ready" and "<trend file>.<SeqNo>.deleted", whole and on the disk,
// kept aside for their header row (its SeqNo) until the row is stored or deleted. Every name
// of such a file is made and read here.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace core {

// The suffix of the temporary file a trend file is written as, beside it, while its samples
// arrive. Such a file is never whole for sure: the next start removes it.
inline constexpr char TrendTempSuffix[] = ".part";
// Whether a name (a path, or the bytes of one) is that of a temporary file.
bool IsTrendTempName(const QString& name);
bool IsTrendTempName(const QByteArray& name);
// The temporary file of the trend file at `trendPath`.
QString TrendTempPath(const QString& trendPath);
// The trend file `path` stands for: the trend file of a temporary file, else `path` itself.
QString TrendPathOf(const QString& path);

// A trend file kept aside under a name tied to its header row (the row's SeqNo), whole and on
// the disk, until that row is stored or deleted: "<trend file>.<SeqNo>.ready" holds the samples
// of a row being stored, "<trend file>.<SeqNo>.deleted" the file of a row being deleted. A
// start that finds one puts it in place when its row stands in the database, and removes it
// when the row is not there.
inline constexpr char TrendReadySuffix[] = ".ready";
inline constexpr char TrendDeletedSuffix[] = ".deleted";
QString TrendReadyPath(const QString& trendPath, int64_t seqNo);
QString TrendDeletedPath(const QString& trendPath, int64_t seqNo);
struct KeptTrendFile {
    QString path;       // the file kept aside
    QString trendPath;  // the trend file it is kept for
    int64_t seqNo = 0;  // its header row
    bool deleted = false;
};
// The file kept aside at `path`, its trend file and row from its name; nullopt when the name is
// none of a file kept aside for a row.
std::optional<KeptTrendFile> KeptTrendFileAt(const QString& path);
// Whether the name's bytes end as those of a temporary file or of a file kept aside.
bool IsKeptAsideName(const QByteArray& name);

}  // namespace core
