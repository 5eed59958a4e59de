#include "records/ClsAlarm.h"

#include <QFileInfo>
#include <algorithm>

#include "core/ClsInstrument.h"
#include "core/ModMain.h"
#include "core/SerialLog.h"
#include "core/StoredDamage.h"
#include "platform/database/Database.h"
#include "records/AlarmStore.h"
#include "records/TrendLines.h"
#include "runtime/Convert.h"
#include "runtime/RuntimeError.h"
#include "runtime/Strings.h"

namespace records {

namespace {

bool rowInRange(int index) {
    return index >= 0 && index < clsAlarm::Rows;
}

}  // namespace

clsAlarm::clsAlarm() {
    ClearDatas();
}

void clsAlarm::ClearDatas() {
    trend_.discard();
    decoder_.restart();
    error_ = false;
    trendPathDamaged_ = false;
    duplicate_ = false;
    mending_ = false;
    key_.clear();
    clearHeader();
    dataCount_ = 0;
    for (int g = 0; g < 5; ++g)
        ClearTrendGas(gas_[g], true);
    for (int i = 0; i < Rows; ++i) {
        rows_[i].rowNo = 0;
        rows_[i].values.fill(0.0f);
    }
}

namespace {
constexpr unsigned AlarmHeader = 0x1F7;  // fields 0..8 but 3
}  // namespace

rt::Variant clsAlarm::GasBaseInfo(int types) const {
    return headerField(types, AlarmHeader, false, rt::Variant());
}

void clsAlarm::setGasBaseInfo(int types, const rt::Variant& value) {
    setHeaderField(types, value, AlarmHeader);
}

rt::Variant clsAlarm::GasListInfo(int gasNo, int types) const {
    if (gasNo < 0 || gasNo >= 5) return rt::Variant();
    if (types == 4) return gas_[gasNo].warning;
    if (types == 5) return gas_[gasNo].alarm;
    return TrendGasField(gas_[gasNo], types);
}

void clsAlarm::setGasListInfo(int gasNo, int types, const rt::Variant& value) {
    if (gasNo < 0 || gasNo >= 5) return;
    Gas& g = gas_[gasNo];
    if (types == 0) {
        g.name = value.toText();
    } else if (types == 14) {
        g.unit = value.toText();
    } else if (types == 13) {
        g.enabled = value.toBool();
    } else if (types == 11 || types == 12) {
        if (value.isDate()) (types == 11 ? g.maxDate : g.minDate) = value.toDate();
    } else if (types == 3) {
        if (value.isNumeric()) g.point = value.toInteger();
    } else {
        float* field = nullptr;
        switch (types) {
            case 1:
                field = &g.fullScale;
                break;
            case 2:
                field = &g.desit;
                break;
            case 4:
                field = &g.warning;
                break;
            case 5:
                field = &g.alarm;
                break;
            case 8:
                field = &g.maximum;
                break;
            case 9:
                field = &g.minimum;
                break;
            case 10:
                field = &g.average;
                break;
            default:
                return;
        }
        if (value.isNumeric()) *field = value.toSingle();
    }
}

rt::OleDate clsAlarm::DateTimes(int i) const {
    return rowInRange(i) ? rows_[i].date : rt::OleDate();
}

void clsAlarm::setDateTimes(int i, rt::OleDate date) {
    if (rowInRange(i)) rows_[i].date = date;
}

float clsAlarm::Value(int gasNo, int i) const {
    return rowInRange(i) && gasNo >= 0 && gasNo < 5 ? rows_[i].values[gasNo] : 0.0f;
}

void clsAlarm::setValue(int gasNo, int i, float value) {
    if (rowInRange(i) && gasNo >= 0 && gasNo < 5) rows_[i].values[gasNo] = value;
}

void clsAlarm::setDataCount(int16_t count) {
    dataCount_ = std::min<int16_t>(count, Rows);
}

QString clsAlarm::TrendFilePath() const {
    return TrendFileOf(folderID_, name_);
}

bool clsAlarm::FindDuplicate() const {
    return TrendHeaderStored(date_, userID_, serialNo_, core::LogKind::AlarmTrend);
}

// ---- store and reload ---------------------------------------------------------------------

void clsAlarm::Update() {
    // Every way out but a stored header removes what the data lines wrote.
    storing([this] { store(); });
}

void clsAlarm::store() {
    const core::clsInstrument* inst = instrument_;
    if (!inst)
        throw rt::RuntimeError(rt::ErrInvalidCall, QStringLiteral("The record has no instrument"));
    settleSamples();
    // A record whose header line never came cannot be stored; the flag keeps its log.
    if (name_.isEmpty()) error_ = true;
    if (error_) return;
    if (FindDuplicate()) {
        if (mending_) trend_.mend();
        return;
    }

    const platform::Database db = platform::Database::open(core::DatabasePath());
    platform::Transaction transaction(db);
    // The fifth channel holds the temperatures, as stored and as the record shows after.
    gas_[4].maximum = inst->HighTemp();
    gas_[4].minimum = inst->LowTemp();
    const int32_t headerSeq = StoreAlarmHeader(
        db, *inst, {name_, date_, userID_, serialNo_, interval_, sampling_, folderID_, gas_});
    StoreAlarmRows(db, headerSeq,
                   std::span<const AlarmRow>(rows_.data(), std::max<int16_t>(dataCount_, 0)),
                   gas_[4].fullScale);
    // The samples are on the disk before their header row is, kept aside under a name tied to
    // that row: a kill from now on leaves them for the next start, which puts them in place
    // only if the row was stored.
    trend_.prepare(headerSeq);
    trend_.commitRow(transaction);
    // Only now may the samples take the trend file's name: a header row never points at a
    // file that is still being written.
    trend_.commit();
}

void clsAlarm::ReLoad() {
    trendPathDamaged_ = false;
    if (!QFileInfo::exists(core::DatabasePath())) return;
    const platform::Database db = platform::Database::open(core::DatabasePath());
    // What cannot be read is left as when nothing is stored, and the download is told
    // damaged; the rest loads.
    const platform::ResultSet r =
        db.query(QStringLiteral("Select * From Log_Head Where SeqNo=?;"), {seqNo_}).lenient();
    if (r.rowCount() > 0) {
        reloadHeaderFields(r, false);
        for (int g = 0; g < 5; ++g)
            LoadTrendGas(r, g, true, gas_[g]);
    }
    if (r.anyUnreadable()) core::NoteDamagedDownload(name_);

    // A missing trend file loads the recording without rows; a longer one fills the 721 rows
    // and is read no further.
    dataCount_ = 0;
    const QString path = reloadedTrendPath(db, r);
    const std::optional<rt::OleDate> around =
        r.rowCount() > 0 && dateRead_ ? std::optional(date_) : std::nullopt;
    dataCount_ = static_cast<int16_t>(ReloadAlarmRows(name_, path, around, rows_));
}

// ---- lines -------------------------------------------------------------------------------

bool clsAlarm::SetDataBD(const QString& vData, bool testFlag) {
    const QString prefix = sampling_ == 0 ? QStringLiteral("al") : QStringLiteral("iv");
    if (takeHeaderLine(vData, testFlag, prefix, QStringLiteral("SetDataBD()"))) {
        duplicate_ = FindDuplicate();
        mending_ = duplicate_ && StoredTrendFileLacking(date_, userID_, serialNo_,
                                                        core::LogKind::AlarmTrend, TrendFilePath());
    }
    return true;
}

bool clsAlarm::SetDataBC(const QString& vData, bool testFlag) {
    if (vData.size() < 69) return false;
    return ApplyGasListLine(vData, testFlag, gas_[3], gas_[4]);
}

bool clsAlarm::SetDataBB(const QString& vData, bool testFlag) {
    if (!testFlag) {
        serialNo_ = core::EmptyToAsterisk(LineText(vData, 5, 12));
        // A line too short for the window mode, or with no digit there, gives mode 0.
        const QString mode = LineText(vData, 23, 1);
        sampling_ =
            mode.size() == 1 && mode.at(0) >= QLatin1Char('0') && mode.at(0) <= QLatin1Char('9')
                ? static_cast<int16_t>(mode.at(0).digitValue())
                : 0;
    }
    return rt::IsNumeric(LineText(vData, 18, 4));
}

bool clsAlarm::SetDataB0(const QString& vData, bool testFlag, bool compress) {
    // A record stored before (unless it mends its trend file) or failed decodes no data.
    if ((duplicate_ && !mending_) || error_) return true;
    try {
        decoder_.take(vData, testFlag, compress, sampling_,
                      {name_, folderID_, date_, interval_, gas_, trend_});
    } catch (const rt::RuntimeError& e) {
        WriteSerialLog(QStringLiteral("<<< error catch in SetDataB0() >>> ") +
                       QString::number(e.number()) + QLatin1Char(':') + e.description());
        lineFailed(e);
    }
    return true;
}

bool clsAlarm::SetDataXX(const QString& vData, bool testFlag) {
    const auto number = LongField(LineText(vData, 11, 4));
    if (vData.size() < 14 || !number) return false;
    const int32_t n = *number;
    if (n < 1 || n > 720) return false;
    if (!testFlag) {
        Row& row = rows_[n - 1];
        row.date = date_.addSeconds(static_cast<qint64>(n - 181) * interval_);
        row.values.fill(core::CodeNoValue);
    }
    return true;
}

bool clsAlarm::SetData96(const QString& vData, bool testFlag) {
    return ApplyGasNamesLine(vData, testFlag, gas_[2], gas_[3]);
}

}  // namespace records
