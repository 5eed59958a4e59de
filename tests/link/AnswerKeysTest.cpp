#include <gtest/gtest.h>

#include <optional>

#include "link/AnswerKeys.h"

using comm::AnswerKey;
using comm::AnswerKind;
using comm::FindAnswerKey;
namespace keys = comm::keys;

namespace {

struct KeyCase {
    const char* key;
    std::optional<AnswerKind> kind;  // none: a setting's read or a write's answer
    core::LogKind log = core::LogKind::IntervalTrend;
    int firstField = 0;
};

}  // namespace

// A received answer's key finds the row that says how it is taken in; a read's answer whose key
// the table does not name is left to the settings, a write's to the writes.
TEST(AnswerKeys, AnAnswerIsRoutedByItsKey) {
    using K = AnswerKind;
    using L = core::LogKind;
    const KeyCase cases[] = {
        {"RC,R", K::Connect},
        {"RC,W", std::nullopt},
        {"IN,R", K::Identity},
        {"IN,W", std::nullopt},
        {"UG,R", K::Taken},
        {"UG,W", K::Taken},
        {"YA,R", K::Taken},
        {"YV,R", K::Taken},
        {"YW,R", std::nullopt},
        {"YA,W", std::nullopt},
        {"DR,R", K::Block, L::IntervalTrend, 2},
        {"DJ,R", K::Block, L::AlarmTrend, 2},
        {"VE,R", K::Block, L::AlarmEvents, 3},
        {"TV,R", K::Block, L::TroubleEvents, 3},
        {"DO,R", K::Block, L::PowerEvents, 3},
        {"IH,R", K::Block, L::CalibrationHistory, 3},
        {"DR,W", std::nullopt},
        {"EP,R", K::Dump},
        {"EF,R", K::Dump},
        {"ES,R", K::Dump},
        {"SO,R", K::Setting},
        {"DN,R", K::Setting},
        {"XZ,R", std::nullopt},
        {"SZ,C", std::nullopt},
        {"DR,", std::nullopt},
        {"DRXR", std::nullopt},
    };
    for (const KeyCase& c : cases) {
        const AnswerKey* row = FindAnswerKey(QString::fromLatin1(c.key));
        ASSERT_EQ(row != nullptr, c.kind.has_value()) << c.key;
        if (!row) continue;
        EXPECT_EQ(row->kind, *c.kind) << c.key;
        if (row->kind != K::Block) continue;
        EXPECT_EQ(row->log, c.log) << c.key;
        EXPECT_EQ(row->firstField, c.firstField) << c.key;
    }
}

// The request an operation sends is built from the row that routes its answer.
TEST(AnswerKeys, ARequestAndItsAnswerShareTheirRow) {
    for (const AnswerKey* key :
         {&keys::Connect, &keys::SerialNo, &keys::Unchecked, &keys::Intervals, &keys::Alarms,
          &keys::AlarmEvents, &keys::TroubleEvents, &keys::PowerEvents, &keys::History,
          &keys::LatestCalibration, &keys::LiveReadings}) {
        const QString request = key->request();
        EXPECT_EQ(request, QLatin1String(key->command) + ",R,");
        const AnswerKey* row = FindAnswerKey(request.left(4));
        ASSERT_NE(row, nullptr) << key->command;
        EXPECT_STREQ(row->command, key->command);
        EXPECT_EQ(row->kind, key->kind) << key->command;
    }
}
