#pragma once

// An interval trend's samples and events brought back into its rows from its trend file and the
// database. What cannot be read is left out and the download is told damaged; a trend file that
// is missing, short or no plain file is told too, never waited on. In outline mode only the
// samples that change a reading are kept, with the first and the last sound one.

#include <QString>
#include <cstdint>

#include "records/IntervalRows.h"
#include "runtime/OleDate.h"

namespace records {

// What the reload takes of the stored header.
struct ReloadedTrend {
    const QString& name;  // the download, as told when damaged
    rt::OleDate start;
    bool startRead = true;  // false when the stored start was Null or could not be read
    int32_t seqNo = 0;
};

// The value rows from the trend file at `path`; none when it is empty or missing.
void ReloadIntervalSamples(const ReloadedTrend& trend, const QString& path, IntervalRows& rows);
// The event rows stored under the header (and its start, when read); untouched when none is.
void ReloadIntervalEvents(const ReloadedTrend& trend, IntervalRows& rows);

}  // namespace records
