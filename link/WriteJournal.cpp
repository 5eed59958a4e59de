#include "link/WriteJournal.h"

#include <algorithm>
#include <utility>

#include "platform/StringTable.h"

namespace comm {

namespace {

enum Text : int {
    TextListPair = 5756,  // "~1, ~2": all but the last item
    TextListLast = 5759,  // "~1 and ~2": the last item
    TextUnacknowledged = 5757,
};

// The name of each request that changes the instrument, as the user reads it.
const std::pair<const char*, int> Names[] = {
    {"XZ,W", 5720}, {"IN,W", 5721}, {"HN,W", 5722}, {"AP,W", 5723}, {"XI,W", 5724}, {"SD,W", 5725},
    {"SM,W", 5726}, {"XL,W", 5727}, {"XA,W", 5728}, {"XB,W", 5729}, {"XW,W", 5730}, {"XT,W", 5731},
    {"UL,W", 5732}, {"AT,W", 5733}, {"CO,W", 5734}, {"A1,W", 5735}, {"A2,W", 5736}, {"AS,W", 5737},
    {"AW,W", 5738}, {"SA,W", 5739}, {"SC,W", 5740}, {"XP,W", 5741}, {"UZ,W", 5742}, {"AO,W", 5743},
    {"UJ,W", 5744}, {"UK,W", 5745}, {"DW,W", 5746}, {"HC,W", 5747}, {"SZ,W", 5748}, {"SZ,C", 5749},
    {"S2,W", 5751}, {"S2,C", 5752}, {"XC,W", 5753}, {"XC,C", 5754}, {"RO,W", 5755},
};

QString nameOf(const QString& key) {
    for (const auto& [command, text] : Names)
        if (key == QLatin1String(command)) return platform::LoadResText(text);
    return key;
}

}  // namespace

void WriteJournal::sent(const QString& body) {
    const QString key = body.left(4);
    if (!entries_.empty() && entries_.back().key == key &&
        entries_.back().sequence + entries_.back().count == next_) {
        ++entries_.back().count;
    } else {
        entries_.push_back({key, next_, 1, false});
        if (entries_.size() > Kept) entries_.pop_front();
    }
    entries_.back().acknowledged = false;
    ++next_;
}

void WriteJournal::answered(bool acknowledged) {
    if (!entries_.empty()) entries_.back().acknowledged = acknowledged;
}

std::deque<WriteJournal::Entry> WriteJournal::between(int64_t from, int64_t to) const {
    std::deque<Entry> found;
    for (const Entry& entry : entries_) {
        const int64_t first = std::max(entry.sequence, from);
        const int64_t end = std::min(entry.sequence + entry.count, to);
        if (first >= end) continue;
        Entry part = entry;
        part.sequence = first;
        part.count = static_cast<int>(end - first);
        // A poll sent again after this part was answered before it went out again.
        if (end < entry.sequence + entry.count) part.acknowledged = true;
        found.push_back(part);
    }
    return found;
}

QString WrittenNames(const std::deque<WriteJournal::Entry>& entries) {
    QStringList names;
    for (const WriteJournal::Entry& entry : entries) {
        QString name = nameOf(entry.key);
        // A poll sent again is answered each time: only the last one's answer may be missing.
        if (!entry.acknowledged) name = platform::LoadResText(TextUnacknowledged, {name});
        names << name;
    }
    if (names.size() < 2) return names.value(0);
    QString list = names.first();
    for (qsizetype i = 1; i + 1 < names.size(); ++i)
        list = platform::LoadResText(TextListPair, {list, names[i]});
    return platform::LoadResText(TextListLast, {list, names.last()});
}

}  // namespace comm
