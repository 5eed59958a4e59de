#pragma once

// The records of a trend file: 30 bytes each, record 1 first, little-endian: the time (8 bytes
// of an OLE date), the values of gases 1 to 5 (4 bytes of a float each), two status digits.
// Every byte position of a record and of a sample is reckoned here; a record below 1 or a
// position beyond 32 bits is refused, never written.

#include <array>
#include <cstdint>
#include <optional>

#include "core/trendstore/TrendFile.h"
#include "runtime/OleDate.h"

namespace core {

inline constexpr int TrendRecordSize = 30;

// One record of a trend file.
struct TrendRecord {
    rt::OleDate time;
    std::array<float, 5> values{};
    std::array<uint8_t, 2> status{};
};

// The records of a trend file of `bytes` bytes: a last record cut short counts when more than
// half of it is there, exactly half of it when that makes the count even.
qint64 TrendRecordsIn(qint64 bytes);
// The records a reader takes from a trend file opened for reading only: those of the file, up
// to `capacity`. The file is then read no further than those records: a damaged file of any
// length costs no more than the record can hold, and its length is reported once.
int32_t ReadableRecords(TrendFile& file, int32_t capacity);

// Byte positions; error 63 for a record below 1, error 6 beyond 32-bit positions.
void PutSample(int32_t record, TrendFile& file, int16_t gas, float value, rt::OleDate time);
void PutRecordTail(int32_t record, TrendFile& file, std::array<uint8_t, 2> digits);
float GetSampleValue(int32_t record, TrendFile& file, int16_t gas);
TrendRecord GetTrendRecord(int32_t record, TrendFile& file);
// The record as the file holds it; nullopt when the file was cut short since it was opened and
// no longer holds the whole record: what was read of it is none of the trend's samples.
std::optional<TrendRecord> ReadTrendRecord(int32_t record, TrendFile& file);
// Whether the file still holds the whole record, as far as its reads found (TrendFile::holds).
bool TrendRecordHeld(int32_t record, const TrendFile& file);

// Consecutive records of a trend file, changed in memory and written back in one piece: a
// line of thousands of samples costs one write, not one a sample. The file gets exactly the
// bytes PutSample and PutRecordTail would give it, record by record.
class TrendRecordRange {
  public:
    // Records `first` to `first + count - 1`, read once; raises as PutSample does for a
    // record outside the file's positions.
    TrendRecordRange(TrendFile& file, int32_t first, int32_t count);
    // Record `first + index` (index within the range).
    void putSample(int32_t index, int16_t gas, float value, rt::OleDate time);
    void putRecordTail(int32_t index, std::array<uint8_t, 2> digits);
    // What was put counts as written at once, from the first byte changed to the last; nothing
    // else may be done with the file while the range puts.

  private:
    void put(int32_t index, int offset, const uchar* data, int size);

    TrendFile& file_;
    qint64 start_;
    char* bytes_ = nullptr;  // the file's own bytes of the records, in memory
    qint64 size_ = 0;
};

}  // namespace core
