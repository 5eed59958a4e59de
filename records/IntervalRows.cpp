/*
 * Implements the interval trend's two row tables, each a vector that only grows, with a count
 * saying how many rows hold data. valueRow and eventRow are the only growth points: they reject an
 * index past the table with error 9 and resize up to it. Every other accessor checks the row
 * against the count first, so a row beyond it reads as a default and a write to it is dropped.
 * addValue and addEvent fill the row of an exactly equal date or append one past the count. The
 * serch functions scan the held rows for the earliest date after a given one.
 */
#include "records/IntervalRows.h"

#include <QDateTime>
#include <algorithm>

#include "core/GasCommon.h"
#include "core/ModMain.h"
#include "runtime/Convert.h"

namespace records {

IntervalRows::ValueRow& IntervalRows::valueRow(int32_t index) {
    if (index < 0 || index > MaxValueRow) throw rt::RuntimeError(rt::ErrSubscript);
    if (static_cast<size_t>(index) >= values_.size()) values_.resize(index + 1);
    return values_[index];
}

IntervalRows::EventRow& IntervalRows::eventRow(int32_t index) {
    if (index < 0 || index > MaxEventRow) throw rt::RuntimeError(rt::ErrSubscript);
    if (static_cast<size_t>(index) >= events_.size()) events_.resize(index + 1);
    return events_[index];
}

void IntervalRows::setDataCount(int32_t count) {
    // A count of 54000 or more, or below zero, leaves the count as it was. Touching row count-1
    // grows the vector first, so every accessor that trusts the count stays inside values_.
    if (count < 0 || count >= MaxValueRow) return;
    if (count > 0) valueRow(count - 1);
    dataCount_ = count;
}

void IntervalRows::setEventCount(int32_t count) {
    // Never more rows than the table holds: the accessors read up to the count.
    count = std::min(count, MaxEventRow + 1);
    // The clamp to 2049 means eventRow(count-1) can never raise here; it only grows the vector to
    // the count.
    if (count > 0) eventRow(count - 1);
    eventCount_ = count;
}

void IntervalRows::setDateTimes(int32_t i, rt::OleDate date) {
    if (i >= 0 && i < dataCount_) values_[i].date = date;
}

rt::Variant IntervalRows::gasValue(int gasNo, int32_t i) const {
    if (i < 0 || i >= dataCount_) return rt::Variant();
    // The row is checked before the gas index, so a row outside the count gives Empty even for a
    // gas index of 6.
    checkGasIndex(gasNo);
    return values_[i].values[gasNo];
}

void IntervalRows::setGasValue(int gasNo, int32_t i, const rt::Variant& value) {
    if (i < 0 || i >= dataCount_) return;
    checkGasIndex(gasNo);
    values_[i].values[gasNo] = value.toSingle();
}

int16_t IntervalRows::gasNowCalib(int gasNo, int32_t i) const {
    if (i < 0 || i >= dataCount_) return 0;
    checkGasIndex(gasNo);
    return values_[i].nowCalib[gasNo];
}

void IntervalRows::setGasNowCalib(int gasNo, int32_t i, int16_t flag) {
    if (i < 0 || i >= dataCount_) return;
    checkGasIndex(gasNo);
    values_[i].nowCalib[gasNo] = flag;
}

rt::OleDate IntervalRows::evtTime(int32_t i) const {
    return i >= 0 && i < dataCount_ ? values_[i].evtTime : rt::OleDate();
}

void IntervalRows::setEvtTime(int32_t i, rt::OleDate date) {
    if (i >= 0 && i < dataCount_) values_[i].evtTime = date;
}

rt::OleDate IntervalRows::eventDateTimes(int32_t i) const {
    return i >= 0 && i < eventCount_ ? events_[i].date : rt::OleDate();
}

void IntervalRows::setEventDateTimes(int32_t i, rt::OleDate date) {
    if (i >= 0 && i < eventCount_) events_[i].date = date;
}

rt::Variant IntervalRows::gasEvent(int gasNo, int32_t i) const {
    if (i < 0 || i >= eventCount_) return rt::Variant();
    checkGasIndex(gasNo);
    return events_[i].codes[gasNo];
}

void IntervalRows::setGasEvent(int gasNo, int32_t i, const rt::Variant& value) {
    if (i < 0 || i >= eventCount_) return;
    checkGasIndex(gasNo);
    events_[i].codes[gasNo] = value.toSingle();
}

rt::OleDate IntervalRows::eventBaseDate(int32_t i) const {
    return i >= 0 && i < eventCount_ ? events_[i].baseDate : rt::OleDate();
}

int16_t IntervalRows::addValue(int gasNo, rt::OleDate dates, float values) {
    checkGasIndex(gasNo);
    int32_t target = -1;
    // The loop does not stop at a match: with two rows of the same date, the later one is the one
    // written.
    for (int32_t i = 0; i < dataCount_; ++i)
        if (values_[i].date == dates) target = i;
    if (target < 0) {
        target = dataCount_;
        // Appending at dataCount_ raises error 9 once 54001 rows are held. Only gases 0..4 are set
        // to the no-value code, so gas 5 of a new row keeps what the row held before.
        ValueRow& row = valueRow(target);
        for (int g = 0; g < 5; ++g)
            row.values[g] = core::CodeNoValue;
        ++dataCount_;
    }
    values_[target].date = dates;
    values_[target].values[gasNo] = values;
    return rt::CInt(target);
}

int16_t IntervalRows::addEvent(int gasNo, rt::OleDate dates, int32_t eventNo,
                               rt::OleDate baseDate) {
    checkGasIndex(gasNo);
    int32_t target = -1;
    for (int32_t i = 0; i < eventCount_; ++i)
        if (events_[i].date == dates) target = i;
    if (target < 0) {
        target = eventCount_;
        EventRow& row = eventRow(target);
        for (int g = 0; g < 5; ++g)
            row.codes[g] = core::CodeNoValue;
        ++eventCount_;
    }
    EventRow& row = events_[target];
    row.date = dates;
    row.codes[gasNo] = static_cast<float>(eventNo);
    row.baseDate = baseDate;
    return rt::CInt(target);
}

namespace {

// A strictly later date counts, and a tie keeps the lower index. With dates 10, 5, 7, 7 and
// `dates` 6, row 2 is returned. A negative `from` starts at row 0.
template <class Rows>
int32_t earliestAfter(const Rows& rows, int32_t count, rt::OleDate dates, int32_t from) {
    int32_t best = -1;
    for (int32_t i = std::max(from, 0); i < count; ++i)
        if (rows[i].date > dates && (best < 0 || rows[i].date < rows[best].date)) best = i;
    return best;
}

}  // namespace

int32_t IntervalRows::serchDatas(rt::OleDate dates, int32_t strDim) const {
    return earliestAfter(values_, dataCount_, dates, strDim);
}

int32_t IntervalRows::serchEvent(rt::OleDate dates, int32_t strDim) const {
    return earliestAfter(events_, eventCount_, dates, strDim);
}

int32_t IntervalRows::serchValue(rt::OleDate dates) const {
    const rt::OleDate low = rt::OleDate::DateSerial(1998, 1, 1);
    const rt::OleDate high = rt::OleDate::DateSerial(2199, 1, 1);
    // Both bounds are exclusive, so the first moment of 1998 itself gives 0.
    if (!(dates > low && dates < high)) return 0;
    const int32_t i = serchDatas(dates, 0);
    const int32_t e = serchEvent(dates, 0);
    const bool value = i >= 0 && values_[i].date > low;
    const bool event = e >= 0 && events_[e].date > low;
    if (value && event) {
        // Compared to the second, as written out.
        const auto text = [](rt::OleDate d) {
            return d.toDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
        };
        // Dates within the same second give equal text and the event wins. A value at 12:00:00.4
        // in row 3 against an event at 12:00:00.1 in row 0 returns -1.
        return text(values_[i].date) >= text(events_[e].date) ? -(e + 1) : i + 1;
    }
    if (value) return i + 1;
    if (event) return -(e + 1);
    return 0;
}

}  // namespace records
