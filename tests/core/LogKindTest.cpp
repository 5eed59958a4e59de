#include <gtest/gtest.h>

#include "core/LogKind.h"

namespace {

// Every database keeps a download's kind as its number: a kind that changed its number would
// open the downloads of earlier runs as another kind.
TEST(LogKind, EachKindKeepsTheNumberItsRowsAreStoredWith) {
    struct Case {
        core::LogKind kind;
        int32_t types;
    };
    for (const Case& c :
         {Case{core::LogKind::None, 0}, Case{core::LogKind::IntervalTrend, 1},
          Case{core::LogKind::AlarmTrend, 2}, Case{core::LogKind::CalibrationHistory, 3},
          Case{core::LogKind::LastCalibrationReport, 4}, Case{core::LogKind::AlarmEvents, 5},
          Case{core::LogKind::TroubleEvents, 6}, Case{core::LogKind::PowerEvents, 7},
          Case{core::LogKind::SensorHistory, 8}}) {
        SCOPED_TRACE(c.types);
        EXPECT_EQ(core::TypesNumber(c.kind), c.types);
        EXPECT_EQ(core::LogKindOf(c.types), c.kind);
    }
}

// A number a row holds that names no kind is carried as it is, and is no kind.
TEST(LogKind, ANumberOfNoKindStaysItself) {
    for (const int32_t types : {-1, 9, 100}) {
        SCOPED_TRACE(types);
        const core::LogKind kind = core::LogKindOf(types);
        EXPECT_EQ(core::TypesNumber(kind), types);
        for (const core::LogKind named :
             {core::LogKind::None, core::LogKind::IntervalTrend, core::LogKind::SensorHistory})
            EXPECT_NE(kind, named);
    }
}

}  // namespace
