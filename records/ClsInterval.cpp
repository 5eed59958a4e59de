#include "records/ClsInterval.h"

#include <QFileInfo>

#include "core/ClsInstrument.h"
#include "core/ModMain.h"
#include "core/SerialLog.h"
#include "core/StoredDamage.h"
#include "core/trendstore/TrendPaths.h"
#include "platform/database/Database.h"
#include "records/IntervalReload.h"
#include "records/IntervalStore.h"
#include "records/TrendLines.h"
#include "runtime/Convert.h"
#include "runtime/RuntimeError.h"
#include "runtime/Strings.h"

// Every sample a channel decodes has its value row.
static_assert(records::IntervalDecoder::Capacity == records::IntervalRows::MaxValueRow + 1);

namespace records {

clsInterval::clsInterval()
    : decoder_({.event = [this](int gas, rt::OleDate time, int16_t code) {
          AddEvents(gas, time, code, date_);
      }}) {
    ClearDatas();
}

void clsInterval::ClearDatas() {
    trend_.discard();
    error_ = false;
    duplicate_ = false;
    mending_ = false;
    trendPathDamaged_ = false;
    key_.clear();
    seqNo_ = 0;
    rows_.clearCounts();
    decoder_.restart();
    name_.clear();
    userID_ = stationID_ = serialNo_ = QStringLiteral("*");
    for (Gas& g : gas_)
        ClearTrendGas(g, false);
}

// ---- header and gas table ----------------------------------------------------------------

namespace {
constexpr unsigned IntervalHeader = 0xFF;  // fields 0..7
}  // namespace

rt::Variant clsInterval::GasBaseInfo(int types) const {
    return headerField(types, IntervalHeader, false, rt::Variant::null());
}

void clsInterval::setGasBaseInfo(int types, const rt::Variant& value) {
    setHeaderField(types, value, IntervalHeader);
}

rt::Variant clsInterval::GasListInfo(int gasNo, int types) const {
    if (gasNo < 0 || gasNo >= 5) return rt::Variant();
    return TrendGasField(gas_[gasNo], types);
}

void clsInterval::setGasListInfo(int gasNo, int types, const rt::Variant& value) {
    if (gasNo < 0 || gasNo >= 5) return;
    Gas& g = gas_[gasNo];
    const bool numeric = value.isNumeric();
    switch (types) {
        case 0:
            g.name = value.toText();
            break;
        // These fields take whole numbers through this property, as they always did.
        case 1:
            if (numeric) g.fullScale = value.toInteger();
            break;
        case 8:
            if (numeric) g.maximum = value.toInteger();
            break;
        case 9:
            if (numeric) g.minimum = value.toInteger();
            break;
        case 10:
            if (numeric) g.average = value.toInteger();
            break;
        case 2:
            if (numeric) g.desit = static_cast<float>(value.toLong());
            break;
        case 3:
            if (numeric) g.point = rt::CInt(value.toLong());
            break;
        case 11:
            if (value.isDate()) g.maxDate = value.toDate();
            break;
        case 12:
            if (value.isDate()) g.minDate = value.toDate();
            break;
        case 13:
            g.enabled = value.toBool();
            break;
        case 14:
            g.unit = value.toText();
            break;
        default:
            break;
    }
}

// ---- lines -------------------------------------------------------------------------------

bool clsInterval::SetDataAD(const QString& vData, bool testFlag) {
    if (takeHeaderLine(vData, testFlag, QStringLiteral("iv"), QStringLiteral("SetDataAD()"))) {
        duplicate_ = FindDuplicate();
        mending_ =
            duplicate_ && StoredTrendFileLacking(date_, userID_, serialNo_,
                                                 core::LogKind::IntervalTrend, TrendFilePath());
    }
    return true;
}

bool clsInterval::SetDataAE(const QString& vData, bool testFlag) {
    if (!testFlag) ApplySummaryLine(vData, gas_);
    return true;
}

bool clsInterval::SetDataAC(const QString& vData, bool testFlag) {
    // Always accepted; a block whose numbers are missing changes nothing.
    if (vData.size() >= 69 && !testFlag) ApplyGasListLine(vData, false, gas_[3], gas_[4]);
    return true;
}

SampleTarget clsInterval::sampleTarget() {
    return {name_, folderID_, date_, interval_, gas_, trend_};
}

bool clsInterval::SetDataA0(const QString& vData, bool testFlag, bool compress) {
    // A record stored before (unless it mends its trend file) or failed decodes no data.
    if ((duplicate_ && !mending_) || error_) return true;
    try {
        decoder_.take(vData, testFlag, compress, sampleTarget());
    } catch (const rt::RuntimeError& e) {
        WriteSerialLog(QStringLiteral("<<< error catch in SetDataA0() >>> ") +
                       QString::number(e.number()) + QLatin1Char(':') + e.description());
        lineFailed(e);
    }
    return true;
}

// ---- store and reload ---------------------------------------------------------------------

bool clsInterval::FindDuplicate() const {
    return TrendHeaderStored(date_, userID_, serialNo_, core::LogKind::IntervalTrend);
}

void clsInterval::Update() {
    // Every way out but a stored header removes what the data lines wrote.
    storing([this] { store(); });
}

void clsInterval::store() {
    const core::clsInstrument* inst = instrument_;
    if (!inst)
        throw rt::RuntimeError(rt::ErrInvalidCall, QStringLiteral("The record has no instrument"));
    settleSamples();
    // A record whose header line never came has no date: nothing of it can be stored, not
    // even its sensor history; the flag keeps its log.
    if (name_.isEmpty()) {
        error_ = true;
        return;
    }

    const platform::Database db = platform::Database::open(core::DatabasePath());
    const IntervalHeading heading{
        name_,
        date_,
        stationID_,
        {core::EmptyToAsterisk(userID_), core::EmptyToAsterisk(stationID_),
         core::EmptyToAsterisk(serialNo_)},
        interval_,
        sampling_,
        folderID_,
        gas_};
    // Nothing of a record is stored unless all of it is.
    platform::Transaction transaction(db);

    const bool storesHeader = !FindDuplicate() && !error_;
    int32_t headerSeq = 0;
    if (storesHeader) {
        // The fifth channel holds the temperatures, as stored and as the record shows after.
        gas_[4].maximum = inst->HighTemp();
        gas_[4].minimum = inst->LowTemp();
        headerSeq =
            StoreIntervalHeader(db, *inst, heading, decoder_.sampleCount(4) + rows_.eventCount());
        StoreIntervalRows(db, headerSeq, rows_);
    }
    // The sensor history of the instrument: one header per instrument, one row per change of
    // the sensor of the fourth gas channel.
    StoreSensorChange(db, SensorHistoryHead(db, *inst, heading), heading);
    // The samples are on the disk before their header row is, kept aside under a name tied to
    // that row: a kill from now on leaves them for the next start, which puts them in place
    // only if the row was stored.
    if (storesHeader) trend_.prepare(headerSeq);
    trend_.commitRow(transaction);
    // Only now may the samples take the trend file's name: a header row never points at a
    // file that is still being written; a record stored before may mend its file.
    if (storesHeader)
        trend_.commit();
    else if (mending_ && !error_)
        trend_.mend();
    else
        trend_.discard();
}

void clsInterval::ReLoad() {
    trendPathDamaged_ = false;
    if (!QFileInfo::exists(core::DatabasePath())) return;
    const platform::Database db = platform::Database::open(core::DatabasePath());
    // What cannot be read is left as when nothing is stored, and the download is told
    // damaged; the rest loads.
    const platform::ResultSet head =
        db.query(QStringLiteral("Select * From Log_Head Where SeqNo=?;"), {seqNo_}).lenient();
    if (head.rowCount() > 0) {
        reloadHeaderFields(head, true);
        for (int g = 0; g < 5; ++g)
            LoadTrendGas(head, g, false, gas_[g]);
    }
    if (head.anyUnreadable()) core::NoteDamagedDownload(name_);
    const QString path = reloadedTrendPath(db, head);
    const ReloadedTrend trend{name_, date_, dateRead_, seqNo_};
    ReloadIntervalSamples(trend, path, rows_);
    valueCount_ = rows_.dataCount();
    ReloadIntervalEvents(trend, rows_);
}

// ---- files -------------------------------------------------------------------------------

QString clsInterval::TrendFilePath() const {
    return TrendFileOf(folderID_, name_);
}

}  // namespace records
