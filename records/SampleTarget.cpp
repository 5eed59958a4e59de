/*
 * Opens the record's trend file for a data line, failing while no header has given a name, and
 * flushes without letting a flush error escape.
 */
#include "records/SampleTarget.h"

#include "runtime/RuntimeError.h"

namespace records {

core::TrendFile& SampleTarget::open() const {
    if (name.isEmpty())
        throw rt::RuntimeError(rt::ErrInvalidCall,
                               QStringLiteral("Data line before the header line"));
    return trend.open(TrendFileOf(folderID, name));
}

void SampleTarget::flushQuietly() const noexcept {
    try {
        trend.flush();
    } catch (const rt::RuntimeError&) {
    }
}

}  // namespace records
