#pragma once

// The stored downloads as the library reads and deletes them: every statement on Log_Head and
// the detail tables that the Data page runs is here, and the page is told plain values. A
// deletion goes with the downloads' trend files, all or nothing: the files are kept aside before
// the rows go, removed once they are gone, and put back when the rows stay.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

#include "core/LogKind.h"
#include "core/trendstore/FolderEntries.h"
#include "platform/database/Database.h"
#include "runtime/OleDate.h"
#include "runtime/RuntimeError.h"

namespace core {

// The levels the downloads are grouped by, in their order under the root.
enum class Grouping { Serial, Station, User, Folder };
// The Log_Head column of a grouping level.
QString GroupingColumn(Grouping level);

// The condition that selects the Log_Head rows under a node or item: SQL with a `?` for each
// value, and the values in their order.
struct DownloadCondition {
    QString sql;
    std::vector<platform::DbParam> values;
};

// One node on the way from the root down to a node of the library: a grouping value (its
// level, its text) or a kind.
struct NodeStep {
    std::optional<Grouping> level;
    QString text;
    LogKind kind = LogKind::None;  // when there is no level
};
// The downloads under the node reached by `path` (from the root's child down).
DownloadCondition ConditionOf(const std::vector<NodeStep>& path);
// The download whose key is `seqNo`.
DownloadCondition ConditionOfDownload(const platform::DbParam& seqNo);

// The grouping values of every stored download, read once per build of the tree: what the
// tree is made of. Values are trimmed, "*" for Null or blank.
struct DownloadIndex {
    struct Entry {
        std::array<QString, 4> values;  // by Grouping: serial number, station, user, folder
        LogKind logKind = LogKind::None;
        bool kindRead = true;  // false: Types is Null or no whole number of a Long
        int64_t seqNo = 0;
    };
    std::vector<Entry> entries;
};

// A download of a list, read leniently: a value that cannot be read is none.
struct ListedDownload {
    std::optional<int64_t> seqNo;  // however large
    QString name, serial, user;
    std::optional<int32_t> sampling;  // none stored is 0; nullopt: it cannot be read
    std::optional<rt::OleDate> date;  // nullopt: it cannot be read
};

// The keys that choose how a download is opened, as stored.
struct StoredKeys {
    bool found = false;  // there is a row of that key
    QString name;
    std::optional<QString> types, sampling;  // as stored; nullopt for Null
    std::optional<int32_t> kind;             // Types as the Long it must be
    std::optional<int32_t> samplingKey;      // Sampling as the Long it must be
};

// The rows of a download's first detail table: how many there are, and the newest of them.
struct DetailRows {
    int32_t count = 0;
    platform::ResultSet newest;  // read leniently, newest first
};

// The downloads a question is about, by their keys: those stored when it is asked. Whatever is
// stored while it is open (a download the user started before) is not part of the answer.
using DownloadKeys = std::set<int64_t>;

// What a deletion did: the trend files that stayed (with why), and whether other downloads were
// stored meanwhile (a deletion of everything).
struct DeletionResult {
    std::vector<RemovalFailure> stayed;
    bool othersStored = false;
};

// A deletion that deleted nothing, with the reason in the user's words and what to do: told in
// a box of the deletion's own.
struct NothingDeleted : rt::RuntimeError {
    using rt::RuntimeError::RuntimeError;
};

// A key column of a stored download (Types, Sampling) as the whole Long it must be; nullopt
// when it is Null or none (text, a fraction, a number beyond a Long).
std::optional<int32_t> StoredKey(const platform::ResultSet& rows, int row, int column);

class StoredDownloads {
  public:
    // What the library tells while it works.
    struct Events {
        // The rows of these downloads are gone for good, and their trend files (save those that
        // stayed, which the deletion returns).
        std::function<void(const std::vector<int64_t>& keys)> rowsDeleted;
    };
    // Where the trend file of a header row lies (empty: none inside the data folder).
    using TrendFileOf = std::function<QString(const platform::ResultSet& heads, int row)>;

    StoredDownloads(QString database, TrendFileOf trendFileOf, Events events = {});

    // ---- reads ----
    DownloadIndex index() const;
    // The stored name of download `seqNo` (its key read whole, however large).
    QString name(int64_t seqNo) const;
    // The downloads of `condition`, by their keys.
    std::vector<ListedDownload> downloads(const DownloadCondition& condition) const;
    StoredKeys keys(int64_t seqNo) const;
    // The download's Log_Head row, read leniently; none for no key.
    platform::ResultSet header(std::optional<int32_t> seqNo) const;
    // The rows of download `relNo` in the first table of `kind`: their count, and all of them,
    // or the newest `shownWhenMany` when there are more than `manyAbove`.
    DetailRows detailRows(LogKind kind, int32_t relNo, int32_t manyAbove,
                          int32_t shownWhenMany) const;

    // The database's connection, for reads that share one (DownloadReads); raises the
    // database's error when it cannot be opened.
    platform::Database open() const;
    // The same reads on the connection `db`.
    static StoredKeys keys(const platform::Database& db, int64_t seqNo);
    static platform::ResultSet header(const platform::Database& db, std::optional<int32_t> seqNo);
    static DetailRows detailRows(const platform::Database& db, LogKind kind, int32_t relNo,
                                 int32_t manyAbove, int32_t shownWhenMany);

    // ---- deletions ----
    DownloadKeys keysOf(const std::optional<DownloadCondition>& condition) const;
    // Every download of `keys` with the rows of every detail table that belong to none; the
    // calibration list stays. NothingDeleted when a trend file cannot be kept aside.
    DeletionResult deleteAll(const DownloadKeys& keys);
    // After deleteAll, when no download came meanwhile: what else the data folder holds, its
    // leftovers added to what stayed (a trend file left where a linked folder leads went with
    // the link).
    void emptyDataFolder(DeletionResult& deleted) const;
    DeletionResult deleteNode(const DownloadCondition& condition, const DownloadKeys& keys);
    // A download by its key; with its kind unknown (`kind` None) its rows of every kind go.
    DeletionResult deleteDownload(int64_t seqNo, LogKind kind);

  private:
    DeletionResult deleteWithTrendFiles(const platform::ResultSet& heads, const DownloadKeys& keys,
                                        const std::function<void()>& deleteRows);

    QString database_;
    TrendFileOf trendFileOf_;
    Events events_;
};

}  // namespace core
