/*
 * Maps the program's table names, compared without regard to case, to message texts that describe
 * the data they keep; an unknown name comes back unchanged.
 */
#include "platform/TableWords.h"

#include <utility>

#include "platform/StringTable.h"

namespace platform {

namespace {

// Each pair is a table name and the id of its text.
const std::pair<const char*, int> TableWords[] = {
    {"Log_head", 5959},      {"Interval_Data", 5960}, {"Interval_Event", 5961},
    {"Alarm_Data", 5962},    {"cHistory", 5963},      {"cLatestHist", 5964},
    {"Alarm_Event", 5965},   {"Trouble_Event", 5966}, {"Power_Event", 5967},
    {"SensorHistory", 5968},
};

}  // namespace

QString StoredDataOf(const QString& table) {
    for (const auto& [name, text] : TableWords)
        if (table.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return LoadResText(text);
    return table;
}

}  // namespace platform
