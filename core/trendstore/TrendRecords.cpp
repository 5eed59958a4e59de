/*
 * Works out each record's byte position from its number and reads or writes its fields through
 * TrendFile. Fields go one at a time, or through TrendRecordRange, which changes a block of
 * records in memory and then tells the file which bytes changed. Every position goes through
 * position(), which refuses a record below 1 and a byte beyond the 32-bit range. Every gas number
 * goes through checkGas before any byte is touched.
 */
#include "core/trendstore/TrendRecords.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <limits>

#include "runtime/RuntimeError.h"

namespace core {

qint64 TrendRecordsIn(qint64 bytes) {
    const qint64 whole = bytes / TrendRecordSize, rest = bytes % TrendRecordSize;
    // A partial record rounds half to even: 46 bytes give 2 records, 45 bytes give 2 (one whole
    // record, which is odd) and 75 bytes give 2 (two whole records, which is even).
    const bool half = 2 * rest == TrendRecordSize;
    return whole + ((2 * rest > TrendRecordSize || (half && whole % 2 == 1)) ? 1 : 0);
}

int32_t ReadableRecords(TrendFile& file, int32_t capacity) {
    const qint64 inFile = TrendRecordsIn(file.size());
    const int32_t taken = static_cast<int32_t>(std::clamp<qint64>(inFile, 0, capacity));
    if (inFile > taken)
        qWarning("The trend file %s holds %lld records; the first %d are read, the rest ignored",
                 qPrintable(file.fileName()), static_cast<long long>(inFile), taken);
    file.limitTo(static_cast<qint64>(taken) * TrendRecordSize);
    return taken;
}

namespace {

qint64 position(int32_t record, qint64 offset) {
    if (record < 1) throw rt::RuntimeError(63, QStringLiteral("Bad record number"));
    // Record 3 at offset 8 lies at 2 * 30 + 8 = 68.
    const qint64 p = (static_cast<qint64>(record) - 1) * TrendRecordSize + offset;
    if (p > std::numeric_limits<int32_t>::max()) throw rt::RuntimeError(rt::ErrOverflow);
    return p;
}

void checkGas(int16_t gas) {
    if (gas < 1 || gas > 5) throw rt::RuntimeError(rt::ErrSubscript);
}

}  // namespace

void PutSample(int32_t record, TrendFile& file, int16_t gas, float value, rt::OleDate time) {
    checkGas(gas);
    const qint64 at = position(record, 0);
    uchar bytes[8];
    // Each sample also rewrites the record's time; the value of gas 3 goes at 8 + 2 * 4 = 16.
    qToLittleEndian(time.value(), bytes);
    file.write(at, bytes, 8);
    qToLittleEndian(value, bytes);
    file.write(at + 8 + (gas - 1) * 4, bytes, 4);
}

void PutRecordTail(int32_t record, TrendFile& file, std::array<uint8_t, 2> digits) {
    file.write(position(record, 28), digits.data(), 2);
}

TrendRecordRange::TrendRecordRange(TrendFile& file, int32_t first, int32_t count)
    : file_(file), start_(position(first, 0)) {
    if (count <= 0) return;
    // Only the last byte of the last record is checked. When count is 0 or less nothing is read,
    // size_ stays 0, and every put then raises.
    position(first + count - 1, TrendRecordSize - 1);
    size_ = static_cast<qint64>(count) * TrendRecordSize;
    bytes_ = file_.bytesToChange(start_, size_);
}

void TrendRecordRange::put(int32_t index, int offset, const uchar* data, int size) {
    const qint64 at = static_cast<qint64>(index) * TrendRecordSize + offset;
    // The bounds are those of the range, not the file: index 0 with offset 28 and size 2 needs a
    // size_ of at least 30.
    if (index < 0 || at + size > size_)
        throw rt::RuntimeError(63, QStringLiteral("Bad record number"));
    std::memcpy(bytes_ + at, data, size);
    file_.changed(start_ + at, start_ + at + size);
}

void TrendRecordRange::putSample(int32_t index, int16_t gas, float value, rt::OleDate time) {
    checkGas(gas);
    uchar bytes[8];
    qToLittleEndian(time.value(), bytes);
    put(index, 0, bytes, 8);
    qToLittleEndian(value, bytes);
    put(index, 8 + (gas - 1) * 4, bytes, 4);
}

void TrendRecordRange::putRecordTail(int32_t index, std::array<uint8_t, 2> digits) {
    put(index, 28, digits.data(), 2);
}

float GetSampleValue(int32_t record, TrendFile& file, int16_t gas) {
    checkGas(gas);
    uchar bytes[4];
    file.read(position(record, 8 + (gas - 1) * 4), bytes, 4);
    return qFromLittleEndian<float>(bytes);
}

TrendRecord GetTrendRecord(int32_t record, TrendFile& file) {
    uchar bytes[TrendRecordSize];
    file.read(position(record, 0), bytes, TrendRecordSize);
    TrendRecord r;
    r.time = rt::OleDate(qFromLittleEndian<double>(bytes));
    for (int g = 0; g < 5; ++g)
        r.values[g] = qFromLittleEndian<float>(bytes + 8 + g * 4);
    r.status = {bytes[28], bytes[29]};
    return r;
}

std::optional<TrendRecord> ReadTrendRecord(int32_t record, TrendFile& file) {
    // The read comes first because it is the read that finds the file cut short; TrendRecordHeld
    // reports that afterwards.
    const TrendRecord r = GetTrendRecord(record, file);
    if (!TrendRecordHeld(record, file)) return std::nullopt;
    return r;
}

bool TrendRecordHeld(int32_t record, const TrendFile& file) {
    // record * 30 is the byte just past the record, so record 2 needs 60 bytes.
    return file.holds(static_cast<qint64>(record) * TrendRecordSize);
}

}  // namespace core
