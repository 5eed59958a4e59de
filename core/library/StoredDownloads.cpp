#include "core/library/StoredDownloads.h"

#include <QFileInfo>
#include <QStringList>

#include "core/ErrorText.h"
#include "core/ModMain.h"
#include "core/Schema.h"
#include "core/trendstore/DataFolderRemoval.h"
#include "core/trendstore/TrendFileDeletion.h"
#include "platform/StringTable.h"

namespace core {

namespace {

enum Text : int {
    TextNotOwnDataFolder = 5781,
    TextNothingDeleted = 5863,
};

// The tables that hold a download's rows, linked by RelNo to its SeqNo; the details show the
// rows of the first.
QStringList detailTablesOf(LogKind kind) {
    switch (kind) {
        case LogKind::IntervalTrend:
            return {QStringLiteral("Interval_Data"), QStringLiteral("Interval_Event")};
        case LogKind::AlarmTrend:
            return {QStringLiteral("Alarm_Data")};
        case LogKind::CalibrationHistory:
            return {QStringLiteral("cHistory")};
        case LogKind::AlarmEvents:
            return {QStringLiteral("Alarm_Event")};
        case LogKind::TroubleEvents:
            return {QStringLiteral("Trouble_Event")};
        case LogKind::PowerEvents:
            return {QStringLiteral("Power_Event")};
        case LogKind::SensorHistory:
            return {QStringLiteral("SensorHistory")};
        default:
            return {};
    }
}

QString groupingValue(const platform::ResultSet& rows, int row, int column) {
    return EmptyToAsterisk(rows.text(row, column));
}

std::optional<QString> storedText(const platform::ResultSet& head, const QString& column) {
    if (head.isNull(0, column)) return std::nullopt;
    return head.text(0, column);
}

DownloadKeys keysIn(const platform::ResultSet& heads) {
    DownloadKeys keys;
    for (int row = 0; row < heads.rowCount(); ++row)
        if (const std::optional<int64_t> seqNo = heads.wholeNumber(row, QStringLiteral("SeqNo")))
            keys.insert(*seqNo);
    return keys;
}

// Runs `statement` (which ends in "In (") for the keys, a bounded number of them at a time.
void execForKeys(const platform::Database& db, const QString& statement, const DownloadKeys& keys) {
    constexpr size_t PerStatement = 500;
    std::vector<platform::DbParam> values;
    const auto flush = [&] {
        if (values.empty()) return;
        QStringList marks;
        for (size_t i = 0; i < values.size(); ++i)
            marks << QStringLiteral("?");
        db.exec(statement + marks.join(QLatin1Char(',')) + QLatin1Char(')'), values);
        values.clear();
    };
    for (const int64_t key : keys) {
        values.push_back(key);
        if (values.size() == PerStatement) flush();
    }
    flush();
}

const QString HeadsOfTrends = QStringLiteral("Select SeqNo, Types, Names, FolderID From Log_Head");

}  // namespace

QString GroupingColumn(Grouping level) {
    static const std::array<QString, 4> columns = {
        QStringLiteral("SerialNo"), QStringLiteral("StationID"), QStringLiteral("UserID"),
        QStringLiteral("FolderID")};
    return columns[static_cast<size_t>(level)];
}

DownloadCondition ConditionOf(const std::vector<NodeStep>& path) {
    QStringList terms;
    std::vector<platform::DbParam> values;
    for (const NodeStep& step : path) {
        if (!step.level) {
            terms << QStringLiteral("Types = ?");
            values.push_back(platform::DbParam(TypesNumber(step.kind)));
        } else if (step.text == QLatin1String("*")) {
            // A "*" node holds the downloads stored without that value, however kept.
            terms << QStringLiteral("(%1 Is Null Or Trim(%1) = '' Or Trim(%1) = '*')")
                         .arg(GroupingColumn(*step.level));
        } else {
            terms << QStringLiteral("Trim(%1) = ? COLLATE NOCASE").arg(GroupingColumn(*step.level));
            values.push_back(platform::DbParam(step.text));
        }
    }
    return {terms.join(QStringLiteral(" And ")), std::move(values)};
}

DownloadCondition ConditionOfDownload(const platform::DbParam& seqNo) {
    return {QStringLiteral("SeqNo = ?"), {seqNo}};
}

std::optional<int32_t> StoredKey(const platform::ResultSet& rows, int row, int column) {
    const std::optional<int64_t> n = rows.wholeNumber(row, column);
    if (!n || *n < INT32_MIN || *n > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(*n);
}

StoredDownloads::StoredDownloads(QString database, TrendFileOf trendFileOf, Events events)
    : database_(std::move(database)),
      trendFileOf_(std::move(trendFileOf)),
      events_(std::move(events)) {}

platform::Database StoredDownloads::open() const {
    return platform::Database::open(database_);
}

DownloadIndex StoredDownloads::index() const {
    DownloadIndex index;
    // The columns' places, looked up at the first row.
    std::array<int, 4> columns{};
    int types = -1, seqNo = -1;
    // Row by row as the database reads them, only the columns the tree is made of: the tree of a
    // large library is built while the window waits.
    open().forEachRow(
        QStringLiteral("Select SerialNo, StationID, UserID, FolderID, Types, SeqNo From "
                       "Log_Head Order By SeqNo"),
        {}, true, [&](const platform::ResultSet& row) {
            if (types < 0) {
                for (Grouping level :
                     {Grouping::Serial, Grouping::Station, Grouping::User, Grouping::Folder})
                    columns[static_cast<size_t>(level)] = row.column(GroupingColumn(level));
                types = row.column(QStringLiteral("Types"));
                seqNo = row.column(QStringLiteral("SeqNo"));
            }
            DownloadIndex::Entry entry;
            for (size_t level = 0; level < columns.size(); ++level)
                entry.values[level] = groupingValue(row, 0, columns[level]);
            // A kind that cannot be read is none: the download is listed with its folder's kinds.
            const std::optional<int32_t> kind = StoredKey(row, 0, types);
            entry.logKind = LogKindOf(kind.value_or(0));
            entry.kindRead = kind.has_value();
            entry.seqNo = row.wholeNumber(0, seqNo).value_or(0);
            index.entries.push_back(std::move(entry));
        });
    return index;
}

QString StoredDownloads::name(int64_t seqNo) const {
    return open()
        .query(QStringLiteral("Select Names From Log_Head Where SeqNo = ?"), {seqNo})
        .text(0, QStringLiteral("Names"));
}

std::vector<ListedDownload> StoredDownloads::downloads(const DownloadCondition& condition) const {
    // A value that cannot be read is none, and the downloads after it are read all the same.
    const platform::ResultSet rows =
        open()
            .query(QStringLiteral("Select SeqNo, Names, SerialNo, UserID, Dates, Sampling From "
                                  "Log_Head Where ") +
                       condition.sql + QStringLiteral(" Order By SeqNo"),
                   condition.values)
            .lenient();
    std::vector<ListedDownload> listed;
    listed.reserve(static_cast<size_t>(rows.rowCount()));
    for (int row = 0; row < rows.rowCount(); ++row) {
        ListedDownload download;
        download.name = rows.text(row, QStringLiteral("Names"));
        download.sampling = rows.isNull(row, QStringLiteral("Sampling"))
                                ? std::optional<int32_t>(0)
                                : StoredKey(rows, row, rows.column(QStringLiteral("Sampling")));
        const rt::OleDate date = rows.requiredDate(row, QStringLiteral("Dates"));
        if (!rows.unreadable(row, QStringLiteral("Dates"))) download.date = date;
        download.seqNo = rows.wholeNumber(row, QStringLiteral("SeqNo"));
        download.serial = rows.text(row, QStringLiteral("SerialNo"));
        download.user = rows.text(row, QStringLiteral("UserID"));
        listed.push_back(std::move(download));
    }
    return listed;
}

StoredKeys StoredDownloads::keys(int64_t seqNo) const {
    return keys(open(), seqNo);
}

StoredKeys StoredDownloads::keys(const platform::Database& db, int64_t seqNo) {
    const platform::ResultSet head =
        db.query(QStringLiteral("Select Names, Types, Sampling From Log_Head Where SeqNo = ?"),
                 {seqNo})
            .lenient();
    StoredKeys keys;
    keys.name = head.text(0, QStringLiteral("Names"));
    keys.found = head.rowCount() > 0;
    if (!keys.found) return keys;
    const QString types = QStringLiteral("Types"), sampling = QStringLiteral("Sampling");
    keys.types = storedText(head, types);
    keys.sampling = storedText(head, sampling);
    keys.kind = StoredKey(head, 0, head.column(types));
    keys.samplingKey = StoredKey(head, 0, head.column(sampling));
    return keys;
}

platform::ResultSet StoredDownloads::header(std::optional<int32_t> seqNo) const {
    if (!seqNo) return {};
    return header(open(), seqNo);
}

platform::ResultSet StoredDownloads::header(const platform::Database& db,
                                            std::optional<int32_t> seqNo) {
    if (!seqNo) return {};
    return db.query(QStringLiteral("Select * From Log_Head Where SeqNo = ?"), {*seqNo}).lenient();
}

DetailRows StoredDownloads::detailRows(LogKind kind, int32_t relNo, int32_t manyAbove,
                                       int32_t shownWhenMany) const {
    if (detailTablesOf(kind).isEmpty()) return {};
    return detailRows(open(), kind, relNo, manyAbove, shownWhenMany);
}

DetailRows StoredDownloads::detailRows(const platform::Database& db, LogKind kind, int32_t relNo,
                                       int32_t manyAbove, int32_t shownWhenMany) {
    const QStringList tables = detailTablesOf(kind);
    if (tables.isEmpty()) return {};
    const QString& table = tables.front();
    // Only the number of rows and the newest ones that show are read: an event log of a
    // hundred thousand rows shows as fast as one of ten.
    DetailRows rows;
    rows.count =
        db.query(QStringLiteral("Select Count(*) As N From %1 Where RelNo = ?").arg(table), {relNo})
            .longValue(0, QStringLiteral("N"));
    if (rows.count == 0) return rows;
    rows.newest =
        db.query(QStringLiteral(
                     "Select * From %1 Where RelNo = ? Order By Dates DESC, SeqNo DESC Limit ?")
                     .arg(table),
                 {relNo, rows.count > manyAbove ? shownWhenMany : rows.count})
            .lenient();
    return rows;
}

// ---- deletions ------------------------------------------------------------------------------

DownloadKeys StoredDownloads::keysOf(const std::optional<DownloadCondition>& condition) const {
    if (!condition)
        return keysIn(open().query(QStringLiteral("Select SeqNo From Log_Head")).lenient());
    return keysIn(open()
                      .query(QStringLiteral("Select SeqNo From Log_Head Where ") + condition->sql,
                             condition->values)
                      .lenient());
}

// The trend files of the downloads among `heads` whose keys are among `keys`: exactly the file
// each trend was written to, never a pattern, never a name that only begins the same way. A
// header that names no trend file inside the data folder (a Null or damaged folder ID or name)
// has none: nothing outside is ever touched. Deletes the rows with them, all or nothing: the
// files are kept aside while `deleteRows` deletes the rows in one transaction, and go once it
// is committed; a failure puts them back. The window waits for each of those steps with its
// events going on. A file that cannot be kept aside deletes nothing.
DeletionResult StoredDownloads::deleteWithTrendFiles(const platform::ResultSet& heads,
                                                     const DownloadKeys& keys,
                                                     const std::function<void()>& deleteRows) {
    std::vector<TrendFileDeletion::File> trendFiles;
    for (int row = 0; row < heads.rowCount(); ++row) {
        const LogKind kind = LogKindOf(heads.longValue(row, QStringLiteral("Types")));
        if (kind != LogKind::IntervalTrend && kind != LogKind::AlarmTrend) continue;
        const QString path = trendFileOf_(heads, row);
        const std::optional<int64_t> seqNo = heads.wholeNumber(row, QStringLiteral("SeqNo"));
        if (!path.isEmpty() && seqNo && keys.contains(*seqNo))
            trendFiles.push_back({path, *seqNo, heads.text(row, QStringLiteral("Names"))});
    }
    TrendFileDeletion files;
    try {
        files.setAside(trendFiles, DataFolder);
    } catch (const rt::RuntimeError& e) {
        // A file that cannot be set aside is told by the program; a refusal of another step
        // (the sync of its folder) by its cause.
        throw NothingDeleted(e.number(),
                             platform::LoadResText(TextNothingDeleted, {ShownCause(e)}));
    }
    try {
        deleteRows();
    } catch (...) {
        files.rowsKept();
        throw;
    }
    DeletionResult result;
    result.stayed = files.rowsDeleted();
    if (events_.rowsDeleted) events_.rowsDeleted(std::vector<int64_t>(keys.begin(), keys.end()));
    return result;
}

DeletionResult StoredDownloads::deleteAll(const DownloadKeys& keys) {
    const platform::Database db = open();
    const platform::ResultSet heads =
        db.query(HeadsOfTrends + QStringLiteral(" Where Types In (?, ?)"),
                 {TypesNumber(LogKind::IntervalTrend), TypesNumber(LogKind::AlarmTrend)})
            .lenient();
    bool othersStored = false;
    DeletionResult result = deleteWithTrendFiles(heads, keys, [&] {
        // All or nothing: the calibration list (cLatestHist) stays.
        platform::Transaction transaction(db);
        execForKeys(db, QStringLiteral("Delete From Log_Head Where SeqNo In ("), keys);
        othersStored =
            db.query(QStringLiteral("Select Count(*) As n From Log_Head")).longValue(0, "n") > 0;
        // The rows of the downloads deleted, and those that belong to none.
        for (const QString& table : DetailTables())
            db.exec(QStringLiteral("Delete From ") + table +
                    (othersStored
                         ? QStringLiteral(" Where RelNo Not In (Select SeqNo From Log_Head)")
                         : QString()));
        transaction.commit();
    });
    result.othersStored = othersStored;
    return result;
}

void StoredDownloads::emptyDataFolder(DeletionResult& deleted) const {
    // What else the data folder holds goes only once the downloads are gone from the database,
    // and only when none came meanwhile: their trend files are in it.
    std::vector<RemovalFailure> inFolder;
    if (!deleted.othersStored && !EmptyDataFolder(DataFolder, AppPath, &inFolder) &&
        inFolder.empty())
        // Nothing named: the data folder itself was not one to empty.
        inFolder.push_back({DataFolder, platform::LoadResText(TextNotOwnDataFolder)});
    // A trend file left where a linked folder leads went with the link.
    std::erase_if(deleted.stayed, [](const RemovalFailure& entry) {
        return !QFileInfo(entry.path).exists() && !QFileInfo(entry.path).isSymLink();
    });
    deleted.stayed.insert(deleted.stayed.end(), inFolder.begin(), inFolder.end());
}

DeletionResult StoredDownloads::deleteNode(const DownloadCondition& condition,
                                           const DownloadKeys& keys) {
    const platform::Database db = open();
    const platform::ResultSet heads =
        db.query(HeadsOfTrends + QStringLiteral(" Where ") + condition.sql, condition.values)
            .lenient();
    return deleteWithTrendFiles(heads, keys, [&] {
        platform::Transaction transaction(db);
        for (const QString& table : DetailTables())
            execForKeys(
                db, QStringLiteral("Delete From ") + table + QStringLiteral(" Where RelNo In ("),
                keys);
        execForKeys(db, QStringLiteral("Delete From Log_Head Where SeqNo In ("), keys);
        transaction.commit();
    });
}

DeletionResult StoredDownloads::deleteDownload(int64_t seqNo, LogKind kind) {
    const platform::Database db = open();
    const bool known = kind != LogKind::None;
    const QString where = known ? QStringLiteral(" Where Types = ? And SeqNo = ?")
                                : QStringLiteral(" Where SeqNo = ?");
    std::vector<platform::DbParam> which = {seqNo};
    if (known) which.insert(which.begin(), TypesNumber(kind));
    const platform::ResultSet heads = db.query(HeadsOfTrends + where, which).lenient();
    return deleteWithTrendFiles(heads, DownloadKeys{seqNo}, [&] {
        platform::Transaction transaction(db);
        db.exec(QStringLiteral("Delete From Log_Head") + where, which);
        for (const QString& table : known ? detailTablesOf(kind) : DetailTables())
            db.exec(QStringLiteral("Delete From %1 Where RelNo = ?").arg(table), {seqNo});
        transaction.commit();
    });
}

}  // namespace core
