/*
 * Forwards each read to the static reads of StoredDownloads on one connection, which db() opens at
 * its first use and keeps for the object's life.
 */
#include "core/library/DownloadReads.h"

namespace core {

void DownloadReads::open() {
    db();
}

const platform::Database& DownloadReads::db() {
    if (!db_) db_.emplace(store_.open());
    return *db_;
}

StoredKeys DownloadReads::keys(int64_t seqNo) {
    return StoredDownloads::keys(db(), seqNo);
}

platform::ResultSet DownloadReads::header(std::optional<int32_t> seqNo) {
    // No key reads nothing and does not open the connection.
    if (!seqNo) return {};
    return StoredDownloads::header(db(), seqNo);
}

DetailRows DownloadReads::detailRows(LogKind kind, int32_t relNo, int32_t manyAbove,
                                     int32_t shownWhenMany) {
    return StoredDownloads::detailRows(db(), kind, relNo, manyAbove, shownWhenMany);
}

}  // namespace core
