/*
 * Makes and reads the names of files beside a trend file: the temporary one is the trend path plus
 * TrendTempSuffix, a kept one the trend path, ".", the SeqNo in decimal and the ready or deleted
 * suffix. Reading picks the suffix, splits at the last dot and accepts the name only when building
 * it again from the parts gives the same text.
 */
#include "core/trendstore/KeptAsideNames.h"

#include <QFileInfo>
#include <cstring>
#include <utility>

namespace core {

namespace {

QString keptPath(const QString& trendPath, int64_t seqNo, const char* suffix) {
    return trendPath + QLatin1Char('.') + QString::number(seqNo) + QLatin1String(suffix);
}

// A kept file's trend file and row, from its name "<trend file>.<SeqNo><suffix>".
std::optional<KeptTrendFile> keptFile(const QString& path, const char* suffix, bool deleted) {
    const QString stem = path.left(path.size() - qsizetype(std::strlen(suffix)));
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    // A stem with no dot, or one starting with a dot, leaves no trend path.
    if (dot <= 0) return std::nullopt;
    bool number = false;
    const int64_t seqNo = stem.mid(dot + 1).toLongLong(&number);
    const QString trendPath = stem.left(dot);
    // The rebuild refuses forms that toLongLong accepts but keptPath never writes, such as
    // "a.trend.007.ready"; "dir/.7.ready" is refused for its empty file name.
    if (!number || QFileInfo(trendPath).fileName().isEmpty() ||
        keptPath(trendPath, seqNo, suffix) != path)
        return std::nullopt;
    return KeptTrendFile{path, trendPath, seqNo, deleted};
}

}  // namespace

bool IsTrendTempName(const QString& name) {
    return name.endsWith(QLatin1String(TrendTempSuffix));
}

bool IsTrendTempName(const QByteArray& name) {
    return name.endsWith(TrendTempSuffix);
}

QString TrendTempPath(const QString& trendPath) {
    return trendPath + QLatin1String(TrendTempSuffix);
}

QString TrendPathOf(const QString& path) {
    return IsTrendTempName(path) ? path.chopped(qsizetype(std::strlen(TrendTempSuffix))) : path;
}

QString TrendReadyPath(const QString& trendPath, int64_t seqNo) {
    return keptPath(trendPath, seqNo, TrendReadySuffix);
}

QString TrendDeletedPath(const QString& trendPath, int64_t seqNo) {
    return keptPath(trendPath, seqNo, TrendDeletedSuffix);
}

std::optional<KeptTrendFile> KeptTrendFileAt(const QString& path) {
    for (const auto& [suffix, deleted] :
         {std::pair{TrendReadySuffix, false}, std::pair{TrendDeletedSuffix, true}})
        if (path.endsWith(QLatin1String(suffix))) return keptFile(path, suffix, deleted);
    return std::nullopt;
}

bool IsKeptAsideName(const QByteArray& name) {
    return IsTrendTempName(name) || name.endsWith(TrendReadySuffix) ||
           name.endsWith(TrendDeletedSuffix);
}

}  // namespace core
