#pragma once

#include "core/trendstore/TrendFile.h"
#include "core/trendstore/TrendPaths.h"
#include "core/trendstore/TrendTextCodec.h"
#include "core/trendstore/TrendWriter.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "core/GasCommon.h"
#include "records/IntervalDecoder.h"
#include "records/IntervalRows.h"
#include "records/RecordBase.h"
#include "records/TrendLines.h"
#include "runtime/OleDate.h"
#include "runtime/Variant.h"

namespace platform {
class Database;
class ResultSet;
}  // namespace platform

namespace records {

// One interval-trend recording: header, five gas channels with their summaries, value rows
// (the samples, filled by the reload) and event rows.
class clsInterval : public TrendRecordBase, public core::GasListSource {
  public:
    static constexpr int MaxValueRow = IntervalRows::MaxValueRow;  // rows 0..54000
    static constexpr int MaxEventRow = IntervalRows::MaxEventRow;  // rows 0..2048

    clsInterval();

    void ClearDatas();
    // Writes what the data lines left pending and lets the trend file go.
    void closeTrendFile() { trend_.closeQuietly(); }
    // Removes what the data lines wrote while the record is not stored; a stored record's
    // trend file stays.
    void discardTrendFile() noexcept { trend_.discard(); }

    // Header: 0 name, 1 date, 2 user ID, 3 station ID, 4 serial number, 5 folder ID,
    // 6 interval, 7 sampling; Null outside 0..7.
    rt::Variant GasBaseInfo(int types) const;
    void setGasBaseInfo(int types, const rt::Variant& value);
    // Gas table of gas 0..4 (Empty for another gas): 0 name, 1 full scale, 2 Desit,
    // 3 decimal point, 8 maximum, 9 minimum, 10 average, 11/12 dates of maximum/minimum,
    // 13 enabled, 14 unit; Null for any other type.
    rt::Variant GasListInfo(int gasNo, int types) const override;
    void setGasListInfo(int gasNo, int types, const rt::Variant& value);

    // Value rows 0..DataCount-1 (outside: zero date, Empty, 0; writes ignored); a gas index
    // outside 0..5 in a held row raises error 9.
    rt::OleDate DateTimes(int32_t index) const { return rows_.dateTimes(index); }
    void setDateTimes(int32_t index, rt::OleDate date) { rows_.setDateTimes(index, date); }
    rt::Variant GasValue(int gasNo, int32_t index) const { return rows_.gasValue(gasNo, index); }
    // The same reading as a Single (GasValue(...).toSingle()), without a Variant: for the
    // readers of every row of a long trend.
    float GasSingle(int gasNo, int32_t index) const { return rows_.gasSingle(gasNo, index); }
    void setGasValue(int gasNo, int32_t index, const rt::Variant& value) {
        rows_.setGasValue(gasNo, index, value);
    }
    int16_t GasNowCalib(int gasNo, int32_t index) const { return rows_.gasNowCalib(gasNo, index); }
    void setGasNowCalib(int gasNo, int32_t index, int16_t flag) {
        rows_.setGasNowCalib(gasNo, index, flag);
    }
    rt::OleDate EvtTime(int32_t index) const { return rows_.evtTime(index); }
    void setEvtTime(int32_t index, rt::OleDate date) { rows_.setEvtTime(index, date); }
    // Event rows 0..EventCount-1.
    rt::OleDate EventDateTimes(int32_t index) const { return rows_.eventDateTimes(index); }
    void setEventDateTimes(int32_t index, rt::OleDate date) {
        rows_.setEventDateTimes(index, date);
    }
    rt::Variant GasEvent(int gasNo, int32_t index) const { return rows_.gasEvent(gasNo, index); }
    void setGasEvent(int gasNo, int32_t index, const rt::Variant& value) {
        rows_.setGasEvent(gasNo, index, value);
    }
    rt::OleDate EventBaseDate(int32_t index) const { return rows_.eventBaseDate(index); }

    int32_t DataCount() const { return rows_.dataCount(); }
    void setDataCount(int32_t count) { rows_.setDataCount(count); }  // only 0 <= count < 54000
    int32_t EventCount() const { return rows_.eventCount(); }
    void setEventCount(int32_t count) { rows_.setEventCount(count); }  // at most 2049
    int32_t ValueCount() const { return valueCount_; }
    void setValueCount(int32_t count) { valueCount_ = count; }
    rt::OleDate BaseDate() const { return baseDate_; }
    void setBaseDate(rt::OleDate date) { baseDate_ = date; }
    bool Duplicate() const { return duplicate_; }
    void setDuplicate(bool duplicate) { duplicate_ = duplicate; }

    // Stores a value (event code) in the row of that date, or in a new row; error 9 when the
    // table is full. Returns the row index.
    int16_t AddValue(int gasNo, rt::OleDate dates, float values) {
        return rows_.addValue(gasNo, dates, values);
    }
    int16_t AddEvents(int gasNo, rt::OleDate dates, int32_t eventNo, rt::OleDate baseDate) {
        return rows_.addEvent(gasNo, dates, eventNo, baseDate);
    }
    // The first row from strDim on with the earliest date after `dates`; -1 for none.
    int32_t SerchDatas(rt::OleDate dates, int32_t strDim) const {
        return rows_.serchDatas(dates, strDim);
    }
    int32_t SerchEvent(rt::OleDate dates, int32_t strDim) const {
        return rows_.serchEvent(dates, strDim);
    }
    // The next value row (1-based, positive) or event row (1-based, negated) after `dates`;
    // 0 for none or a date outside 1998..2199. On the same second the event wins.
    int32_t SerchValue(rt::OleDate dates) const { return rows_.serchValue(dates); }

    // Line decoders; each returns True.
    bool SetDataAD(const QString& vData, bool testFlag);
    bool SetDataAE(const QString& vData, bool testFlag);
    bool SetDataA0(const QString& vData, bool testFlag, bool compress);
    bool SetDataAC(const QString& vData, bool testFlag);

    // Stores the record (header, value and event rows, sensor history) in one transaction.
    // The samples reach the disk before the header's COMMIT and take the trend file's name
    // after it; a record not stored leaves no trend file. Raises error 75 when the trend file
    // cannot take its name: the rows stay stored, and the next start puts the samples in
    // place. A record stored before whose trend file is missing or short gets it again.
    void Update();
    // Rebuilds the record stored under SeqNo from the database and its trend file.
    void ReLoad();

    // The decoder state that ties a compressed line to the code of the plain line before it.
    QString previousDataCode() const { return decoder_.previousDataCode(); }
    void setPreviousDataCode(const QString& code) { decoder_.setPreviousDataCode(code); }
    // Samples of a channel placed by the current download.
    int32_t SampleCount(int channel) const { return decoder_.sampleCount(channel); }
    // The trend file of this record (DataFolder/yy/mm/<name>.Dat) that its data lines write;
    // empty when its folder ID or name gives none inside the data folder. A reload reads the
    // file that the stored header names (TrendFileOf of the row), as deletion removes it.
    QString TrendFilePath() const;

  private:
    using Gas = TrendGas;
    bool FindDuplicate() const;
    // What Update stores, within storing().
    void store();
    // Where the data lines put their samples: this record's trend file, start and gases.
    SampleTarget sampleTarget();

    std::array<Gas, 6> gas_{};

    IntervalRows rows_;
    int32_t valueCount_ = 0;
    rt::OleDate baseDate_;
    bool duplicate_ = false;
    // Stored before, but its trend file is missing or short: the data lines write the file
    // again, and Update puts it in the stored file's place.
    bool mending_ = false;
    // The data lines' channel and samples counted; its events go to the event rows.
    IntervalDecoder decoder_;
};

}  // namespace records
