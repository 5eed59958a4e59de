#pragma once

// Where a trend record's data lines put their samples: the record's trend file, named by its
// name and folder ID, each sample timed from its start at its interval and valued by its gas
// table. A record whose header line never came has no name: its samples have nowhere to go and
// the line fails. Whatever a line wrote reaches the file, also when it fails half way.

#include <QScopeGuard>
#include <QString>
#include <array>
#include <cstdint>

#include "core/trendstore/TrendFile.h"
#include "core/trendstore/TrendWriter.h"
#include "records/TrendLines.h"
#include "runtime/OleDate.h"

namespace records {

// Borrowed from the record for one line.
struct SampleTarget {
    const QString& name;
    const QString& folderID;
    rt::OleDate start;
    int32_t interval = 0;
    const std::array<TrendGas, 6>& gas;
    core::TrendWriter& trend;

    // Runs `write` on the trend file open for the record's samples, then hands what it wrote
    // to the disk. A write that fails is kept by the writer, and raised by the next line or the
    // store. Raises error 5 before the header line.
    template <class Write>
    void writeLine(Write&& write) const {
        core::TrendFile& file = open();
        auto written = qScopeGuard([this] { flushQuietly(); });
        write(file);
        file.flush();
        written.dismiss();
    }

  private:
    core::TrendFile& open() const;
    void flushQuietly() const noexcept;
};

}  // namespace records
