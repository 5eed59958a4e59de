/*
 * Holds the letter tables of the grouping levels and the stored-download kinds and looks them up.
 * Letters are found by scanning a table, and the returned pointers point into static tables that
 * live as long as the program.
 */
#include "mainwindow/library/LibraryKeys.h"

namespace library {

namespace {

const std::array<LevelInfo, 4> LevelTable = {{
    {Level::Serial, QLatin1Char('S'), 5608},
    {Level::Station, QLatin1Char('T'), 5609},
    {Level::User, QLatin1Char('U'), 5610},
    {Level::Folder, QLatin1Char('M'), 0},
}};

const std::array<KindInfo, 7> KindTable = {{
    {QLatin1Char('I'), core::LogKind::IntervalTrend, 5624, QLatin1Char('G'), nullptr},
    {QLatin1Char('A'), core::LogKind::AlarmTrend, 5625, QLatin1Char('K'), nullptr},
    {QLatin1Char('D'), core::LogKind::CalibrationHistory, 5673, QLatin1Char('H'), "History"},
    {QLatin1Char('E'), core::LogKind::AlarmEvents, 5627, QLatin1Char('V'), "AEvent"},
    {QLatin1Char('B'), core::LogKind::TroubleEvents, 5628, QLatin1Char('W'), "TEvent"},
    {QLatin1Char('R'), core::LogKind::PowerEvents, 5629, QLatin1Char('P'), "PEvent"},
    {QLatin1Char('X'), core::LogKind::SensorHistory, 5630, QLatin1Char('Q'), "Change"},
}};

}  // namespace

// Indexes by the enum's value, so LevelTable's rows must stay in Level's own order.
const LevelInfo& InfoOf(Level level) {
    return LevelTable[static_cast<size_t>(level)];
}

std::optional<Level> LevelOfLetter(QChar letter) {
    for (const LevelInfo& info : LevelTable)
        if (info.letter == letter) return info.level;
    return std::nullopt;
}

const std::array<KindInfo, 7>& Kinds() {
    return KindTable;
}

const KindInfo* KindOfLetter(QChar letter) {
    for (const KindInfo& kind : KindTable)
        if (kind.letter == letter) return &kind;
    return nullptr;
}

// Download letters are searched apart from kind-node letters; the same KindInfo answers both.
const KindInfo* KindOfDownloadLetter(QChar letter) {
    for (const KindInfo& kind : KindTable)
        if (kind.downloadLetter == letter) return &kind;
    return nullptr;
}

}  // namespace library
