/*
 * Tests LogBlocks against a stub collection that records every line it checks or applies, the
 * request number each call carries, and each save or restore of routing state. The parameterised
 * cases feed one interval block whose lines are sound, refused in the check pass, refused in the
 * apply pass, or raising in the apply pass, and compare what was checked, applied and restored. A
 * second test binds two kinds and follows each block to its own collection with its request
 * number.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>
#include <vector>

#include "core/RecordLines.h"
#include "link/AnswerKeys.h"
#include "link/LogBlocks.h"
#include "runtime/RuntimeError.h"

// The logs' blocks alone, into a collection that records what it is given: a block is checked
// whole before any of its lines is applied, and the routing state goes back whenever it is not
// applied whole.

using comm::LogBlocks;

namespace {

class Recorded : public core::RecordLines {
  public:
    explicit Recorded(core::LogKind kind) : kind_(kind) {}
    core::LogKind Kind() const override { return kind_; }
    void Clear() override {}
    QString FailLine() const override { return {}; }
    void setFailLine(const QString&) override {}
    QString MessageString() const override { return {}; }
    void setMessageString(const QString&) override {}
    // Every call first records its request number. With testFlag set, the line goes to `checked`
    // and only "bad" is refused. Without it, "throw" raises before it is recorded, other lines go
    // to `applied`, and "late" is refused, so the two passes can be failed apart.
    bool SetRecordLine(int16_t requestNo, const QString& line, bool testFlag) override {
        requestNos.push_back(requestNo);
        if (line == QLatin1String("throw") && !testFlag)
            throw rt::RuntimeError(rt::ErrTypeMismatch, QStringLiteral("decoder"));
        if (testFlag) {
            checked << line;
            return line != QLatin1String("bad");
        }
        applied << line;
        return line != QLatin1String("late");
    }
    void SaveRoutingState() override { ++saved; }
    void RestoreRoutingState() override { ++restored; }

    QStringList checked, applied;
    std::vector<int16_t> requestNos;
    int saved = 0, restored = 0;

  private:
    core::LogKind kind_;
};

// Only the fields are set. The other members of the answer keep their defaults.
comm::FrameReceiver::Answer block(QStringList fields) {
    comm::FrameReceiver::Answer a;
    a.fields = std::move(fields);
    return a;
}

struct BlockCase {
    const char* name;
    QStringList lines;  // after the row's leading fields
    bool taken;
    QStringList applied;
    int restored;  // once before the apply pass, and again when it was not applied whole
};

void PrintTo(const BlockCase& c, std::ostream* os) {
    *os << c.name;
}

class LogBlock : public ::testing::TestWithParam<BlockCase> {};

TEST_P(LogBlock, IsCheckedWholeThenApplied) {
    const BlockCase& c = GetParam();
    LogBlocks blocks;
    Recorded intervals(core::LogKind::IntervalTrend);
    blocks.binding(core::LogKind::IntervalTrend) = &intervals;
    const comm::FrameReceiver::Answer a = block(QStringList{"h1", "h2"} + c.lines);
    bool taken = false;
    // The decoder's error may pass through take. It counts here as not taken, so the DecoderRaises
    // case expects false whether take reports the failure or throws.
    try {
        taken = blocks.take(comm::keys::Intervals, a);
    } catch (const rt::RuntimeError&) {
        taken = false;
    }
    EXPECT_EQ(taken, c.taken);
    // The leading fields of the row are never record lines; every line is checked.
    EXPECT_EQ(intervals.checked, c.lines);
    EXPECT_EQ(intervals.applied, c.applied);
    // The state is saved exactly once per block, whatever the outcome.
    EXPECT_EQ(intervals.saved, 1);
    EXPECT_EQ(intervals.restored, c.restored);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, LogBlock,
    ::testing::Values(BlockCase{"Sound", {"a", "b"}, true, {"a", "b"}, 1},
                      BlockCase{"ALineRefusedAppliesNone", {"a", "bad", "c"}, false, {}, 2},
                      BlockCase{
                          "RefusedAsApplied", {"a", "late", "c"}, false, {"a", "late", "c"}, 2},
                      BlockCase{"DecoderRaises", {"a", "throw", "c"}, false, {"a"}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Each line is seen twice, once in the check pass and once in the apply pass. So alarm "x" leaves
// request numbers {0, 0}, and history "y" leaves {3, 3} from setHistoryRequestNo.
TEST(LogBlocks, EachLogGoesToItsOwnCollectionAndTheHistoryWithItsRequestNumber) {
    LogBlocks blocks;
    Recorded alarms(core::LogKind::AlarmTrend), history(core::LogKind::CalibrationHistory);
    blocks.binding(core::LogKind::AlarmTrend) = &alarms;
    blocks.binding(core::LogKind::CalibrationHistory) = &history;
    blocks.setHistoryRequestNo(3);
    // No collection is bound for interval trends here, so the block is refused.
    EXPECT_FALSE(blocks.take(comm::keys::Intervals, block({"h1", "h2", "x"})));
    EXPECT_TRUE(blocks.take(comm::keys::Alarms, block({"h1", "h2", "x"})));
    // History rows carry three leading fields, so only "y" is a record line.
    EXPECT_TRUE(blocks.take(comm::keys::History, block({"h1", "h2", "h3", "y"})));
    EXPECT_EQ(alarms.applied, QStringList{"x"});
    EXPECT_EQ(alarms.requestNos, (std::vector<int16_t>{0, 0}));
    EXPECT_EQ(history.applied, QStringList{"y"});
    EXPECT_EQ(history.requestNos, (std::vector<int16_t>{3, 3}));
    EXPECT_EQ(blocks.bound(core::LogKind::AlarmTrend), &alarms);
    EXPECT_EQ(blocks.bound(core::LogKind::PowerEvents), nullptr);
}

}  // namespace
