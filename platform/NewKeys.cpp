#include "platform/NewKeys.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "platform/StringTable.h"
#include "platform/TableWords.h"
#include "runtime/RuntimeError.h"

namespace platform {

namespace {

enum Text : int {
    TextNoFreeKey = 5848,
};

// Keys are Longs: a row numbered past one can be listed and deleted, but never opened.
constexpr int64_t LastKey = INT32_MAX;

}  // namespace

// The table name is one of the program's own, never user text.
NewKeys::NewKeys(const Database& db, QString table) : db_(db), table_(std::move(table)) {
    // After the largest key a Long holds; a key past a Long is no row of this program's.
    const std::optional<int64_t> largest = firstKey(
        QStringLiteral("Select SeqNo As Key From %1 Where SeqNo < ? Order By SeqNo Desc Limit 1;"),
        LastKey);
    next_ = end_ = std::max<int64_t>(largest ? *largest + 1 : 1, 1);
}

int32_t NewKeys::next() {
    if (next_ >= end_) findFree();
    return static_cast<int32_t>(next_++);
}

std::optional<int64_t> NewKeys::firstKey(const QString& sql, int64_t from) const {
    return db_.query(sql.arg(table_), {from}).wholeNumber(0, QStringLiteral("Key"));
}

void NewKeys::findFree() {
    for (;;) {
        if (next_ > LastKey) {
            // Every key up to a Long's end is taken: the lowest free one from 1, once round. The
            // refusal names what the table keeps, which the user knows, not the table.
            if (wrapped_)
                throw rt::RuntimeError(
                    rt::ErrOverflow,
                    LoadResText(TextNoFreeKey, {StoredDataOf(table_), QString::number(LastKey)}));
            wrapped_ = true;
            next_ = 1;
        }
        const std::optional<int64_t> taken = firstKey(
            QStringLiteral("Select SeqNo As Key From %1 Where SeqNo >= ? Order By SeqNo Limit 1;"),
            next_);
        if (!taken || *taken > next_) {
            end_ = taken ? std::min(*taken, LastKey + 1) : LastKey + 1;
            return;
        }
        // The key is taken: the first one after the run of taken keys that it begins; none
        // below a Long's end when the run reaches it.
        const std::optional<int64_t> free = firstKey(
            QStringLiteral("Select a.SeqNo + 1 As Key From %1 a Where a.SeqNo >= ? And a.SeqNo < "
                           "2147483647 And Not Exists (Select 1 From %1 b Where b.SeqNo = "
                           "a.SeqNo + 1) Order By a.SeqNo Limit 1;"),
            next_);
        next_ = free ? *free : LastKey + 1;
    }
}

}  // namespace platform
