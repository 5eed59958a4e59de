// The blocks of a log's download: routed to the collection bound for their log, checked whole,
// then applied.
#include "link/LogBlocks.h"

#include <QScopeGuard>

namespace comm {

int LogBlocks::slot(core::LogKind log) {
    switch (log) {
        case core::LogKind::AlarmTrend:
            return 1;
        case core::LogKind::AlarmEvents:
            return 2;
        case core::LogKind::TroubleEvents:
            return 3;
        case core::LogKind::PowerEvents:
            return 4;
        case core::LogKind::CalibrationHistory:
            return 5;
        default:
            return 0;
    }
}

bool LogBlocks::take(const AnswerKey& row, const FrameReceiver::Answer& answer) {
    core::RecordLines* lines = binding(row.log);
    if (!lines) return false;
    const int16_t requestNo =
        row.log == core::LogKind::CalibrationHistory ? historyRequestNo_ : int16_t(0);
    lines->SaveRoutingState();
    // However the block ends short of being applied whole, the routing state goes back.
    bool applied = false;
    const auto restore = qScopeGuard([lines, &applied] {
        if (!applied) lines->RestoreRoutingState();
    });
    bool ok = true;
    for (int i = row.firstField; i < answer.fieldCount(); ++i)
        ok = lines->SetRecordLine(requestNo, answer.field(i), true) && ok;
    lines->RestoreRoutingState();
    if (!ok) return false;
    for (int i = row.firstField; i < answer.fieldCount(); ++i)
        ok = lines->SetRecordLine(requestNo, answer.field(i), false) && ok;
    applied = ok;
    return ok;
}

}  // namespace comm
