#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "platform/database/DatabaseConnection.h"

// The keys (SeqNo) of new rows: every key is a Long that no row of its table has, after the
// largest key below a Long's end, else the lowest free one from 1. A key past a Long, which
// only a damaged database holds, is never counted on.
namespace platform {

// The keys of the rows one store adds to a table, one after the other: the first as MaxSeq
// gives it, each next one free as well, past the keys the table holds on the way. Each key must
// be taken by its row before the next is asked for.
class NewKeys {
  public:
    NewKeys(const Database& db, QString table);
    // Raises rt::RuntimeError when no key of a Long is free.
    int32_t next();

  private:
    // Finds the next run of free keys from next_ on.
    void findFree();
    std::optional<int64_t> firstKey(const QString& sql, int64_t from) const;

    Database db_;
    QString table_;
    bool wrapped_ = false;
    int64_t next_ = 1, end_ = 1;  // keys [next_, end_) are free
};

}  // namespace platform
