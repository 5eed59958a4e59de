#pragma once

// The rows of an interval trend: value rows (one per sample time, the readings of the five gas
// channels and their calibration flags) and event rows (one per event time, the event code of
// each gas). A table grows on demand up to its last row and never shrinks; the count says how
// many rows hold data, and every accessor reads and writes only within it. Outside, a read gives
// the zero date, Empty or 0, and a write is ignored; a gas index outside 0..5 in a held row
// raises error 9, as does a row past the table.

#include <array>
#include <cstdint>
#include <vector>

#include "runtime/OleDate.h"
#include "runtime/RuntimeError.h"
#include "runtime/Variant.h"

namespace records {

class IntervalRows {
  public:
    static constexpr int MaxValueRow = 54000;  // rows 0..54000
    static constexpr int MaxEventRow = 2048;   // rows 0..2048

    struct ValueRow {
        int32_t rowNo = 0;
        rt::OleDate date;
        std::array<float, 6> values{};
        std::array<int16_t, 6> nowCalib{};
        rt::OleDate evtTime;
    };
    struct EventRow {
        int32_t seqNo = 0;
        rt::OleDate date;
        std::array<float, 6> codes{};
        rt::OleDate baseDate;
    };

    // No row holds data (the tables keep their room).
    void clearCounts() { dataCount_ = eventCount_ = 0; }

    // The row at `index`, the table grown to it; error 9 past the table.
    ValueRow& valueRow(int32_t index);
    EventRow& eventRow(int32_t index);
    // Room for `rows` value rows at once, so that filling them moves none.
    void reserveValues(int32_t rows) { values_.reserve(static_cast<size_t>(rows)); }
    // The held rows, 0..count-1.
    const ValueRow& value(int32_t index) const { return values_[index]; }
    const EventRow& event(int32_t index) const { return events_[index]; }

    // The rows a reload filled: 0..count-1 hold data, any count within the rows made.
    void holdValues(int32_t count) { dataCount_ = count; }
    void holdEvents(int32_t count) { eventCount_ = count; }

    int32_t dataCount() const { return dataCount_; }
    void setDataCount(int32_t count);  // taken only for 0 <= count < 54000
    int32_t eventCount() const { return eventCount_; }
    void setEventCount(int32_t count);  // at most 2049, the rows of the table

    rt::OleDate dateTimes(int32_t i) const {
        return i >= 0 && i < dataCount_ ? values_[i].date : rt::OleDate();
    }
    void setDateTimes(int32_t i, rt::OleDate date);
    rt::Variant gasValue(int gasNo, int32_t i) const;
    // The reading as a Single: for the readers of every row of a long trend.
    float gasSingle(int gasNo, int32_t i) const {
        if (i < 0 || i >= dataCount_) return 0.0f;
        checkGasIndex(gasNo);
        return values_[i].values[gasNo];
    }
    void setGasValue(int gasNo, int32_t i, const rt::Variant& value);
    int16_t gasNowCalib(int gasNo, int32_t i) const;
    void setGasNowCalib(int gasNo, int32_t i, int16_t flag);
    rt::OleDate evtTime(int32_t i) const;
    void setEvtTime(int32_t i, rt::OleDate date);
    rt::OleDate eventDateTimes(int32_t i) const;
    void setEventDateTimes(int32_t i, rt::OleDate date);
    rt::Variant gasEvent(int gasNo, int32_t i) const;
    void setGasEvent(int gasNo, int32_t i, const rt::Variant& value);
    rt::OleDate eventBaseDate(int32_t i) const;

    // Stores a value (event code) in the row of that date, or in a new row whose other gases
    // hold the no-value code; error 9 when the table is full. Returns the row index.
    int16_t addValue(int gasNo, rt::OleDate dates, float values);
    int16_t addEvent(int gasNo, rt::OleDate dates, int32_t eventNo, rt::OleDate baseDate);
    // The first row from strDim on with the earliest date after `dates`; -1 for none.
    int32_t serchDatas(rt::OleDate dates, int32_t strDim) const;
    int32_t serchEvent(rt::OleDate dates, int32_t strDim) const;
    // The next value row (1-based, positive) or event row (1-based, negated) after `dates`;
    // 0 for none or a date outside 1998..2199. On the same second the event wins.
    int32_t serchValue(rt::OleDate dates) const;

  private:
    static void checkGasIndex(int gasNo) {
        if (gasNo < 0 || gasNo > 5) throw rt::RuntimeError(rt::ErrSubscript);
    }

    std::vector<ValueRow> values_;  // grows on demand up to 54001 rows, never shrinks
    std::vector<EventRow> events_;  // up to 2049 rows
    int32_t dataCount_ = 0, eventCount_ = 0;
};

}  // namespace records
