#pragma once

// The reads of what one item of the library shows, on one connection: opened at the first of
// them, or when asked, and never again for that item. Every item asks for it, so that a
// database that cannot be opened is told on whichever item the user chose.

#include <cstdint>
#include <optional>

#include "core/library/StoredDownloads.h"

namespace core {

class DownloadReads {
  public:
    explicit DownloadReads(const StoredDownloads& store) : store_(store) {}

    // The connection opened, when it is not yet; raises the database's error.
    void open();

    StoredKeys keys(int64_t seqNo);
    // The download's Log_Head row, read leniently; none for no key (and nothing read).
    platform::ResultSet header(std::optional<int32_t> seqNo);
    DetailRows detailRows(LogKind kind, int32_t relNo, int32_t manyAbove, int32_t shownWhenMany);

  private:
    const platform::Database& db();

    const StoredDownloads& store_;
    std::optional<platform::Database> db_;
};

}  // namespace core
