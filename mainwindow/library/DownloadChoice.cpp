#include "mainwindow/library/DownloadChoice.h"

#include <algorithm>

#include "core/ModMain.h"
#include "mainwindow/common/MenuPages.h"
#include "mainwindow/library/LibraryDetail.h"
#include "platform/Waiting.h"
#include "platform/gui/DrawnLater.h"
#include "trendview/BrowseControls.h"
#include "trendview/BrowseTable.h"

namespace library {

namespace {

enum Text : int {
    TextNoData = 5301,
    TextNoDataTitle = 5302,
    TextNoInstrument = 5359,
    TextNoInstrumentTitle = 5360,
    TextUnusable = 5833,
    TextCannotRead = 5835,
    TextKindUnreadable = 5842,
    TextSamplingUnreadable = 5843,
    TextKindState = 5844,
    TextSamplingState = 5845,
    TextUnusableTitle = 5950,
};
constexpr int InstrumentFrame = mainwindow::Page::InstrumentInformation;
constexpr int DataViewFrame = mainwindow::Page::DataView;

}  // namespace

DownloadChoice::DownloadChoice(const LibraryWiring& wiring, const core::StoredDownloads& store)
    : w_(wiring), store_(store) {}

namespace {

// A stored value as the user is shown it: its beginning, whatever it holds.
QString storedText(const std::optional<QString>& stored) {
    if (!stored) return QStringLiteral("Null");
    return stored->size() <= 20 ? *stored : stored->left(20) + QStringLiteral("...");
}

}  // namespace

std::optional<DownloadChoice::UnusableDownload> DownloadChoice::unusableOf(
    const LibraryKey& key, core::DownloadReads& reads) {
    if (!key.isDownload()) return std::nullopt;
    const KindInfo* kind = key.logKind();
    const int64_t seqNo = *key.number();
    const core::StoredKeys head = reads.keys(seqNo);
    const QString& name = head.name;
    const QString number = QString::number(seqNo);
    if (!key.seqNo())
        return UnusableDownload{name, seqNo, platform::LoadResText(TextUnusable, {name, number}),
                                platform::LoadResText(TextCannotRead, {number})};
    if (!head.found) return std::nullopt;
    if (!head.kind || !kind) {
        const QString stored = storedText(head.types);
        return UnusableDownload{name, seqNo,
                                platform::LoadResText(TextKindUnreadable, {name, stored}),
                                platform::LoadResText(TextKindState, {stored})};
    }
    // A trend's sampling chooses how it is shown; none stored is the first.
    if ((kind->logKind == core::LogKind::IntervalTrend ||
         kind->logKind == core::LogKind::AlarmTrend) &&
        head.sampling && !head.samplingKey) {
        const QString stored = storedText(head.sampling);
        return UnusableDownload{name, seqNo,
                                platform::LoadResText(TextSamplingUnreadable, {name, stored}),
                                platform::LoadResText(TextSamplingState, {stored})};
    }
    return std::nullopt;
}

bool DownloadChoice::refuseUnusable() {
    if (!unusable_ || w_.dataView.selectedKind() != core::LogKind::None) return false;
    w_.dialogs.message(unusable_->refusal, platform::LoadResText(TextUnusableTitle),
                       platform::MsgIcon::Exclamation);
    return true;
}

void DownloadChoice::viewData() {
    dataview::DataView& view = w_.dataView;
    if (refuseUnusable()) return;
    if (view.selectedKind() == core::LogKind::None) {
        w_.dialogs.message(platform::LoadResText(TextNoData),
                           platform::LoadResText(TextNoDataTitle), platform::MsgIcon::Information);
        return;
    }
    dataview::DataViewPage& p = w_.dataPage;
    if (!p.optBrowse[trendview::BrowseView::Table]->isChecked() &&
        !p.optBrowse[trendview::BrowseView::Graph]->isChecked())
        p.optBrowse[trendview::BrowseView::Table]->setChecked(true);
    // Interval trends open condensed unless the settings ask for every sample.
    core::OutlineMode = !core::CompletelyView;
    view.ShowDataView();
    // The window's turn that filled the table ends here: its timers run and it draws before the
    // page is switched, laid out and drawn anew, so that no single turn holds it up for long.
    platform::Breather(0)();
    {
        // The page is drawn in one turn and its table in the next: drawn at once, they would
        // hold the window up for longer than a frame.
        const platform::DrawnLater table(*p.vfgBrowse);
        showOnly(DataViewFrame);
        platform::Breather(0)();
    }
    if (view.selectedKind() == core::LogKind::AlarmTrend)
        trendview::ScrollToAlarm(view.records.alarm(), *p.vfgBrowse);
}

void DownloadChoice::showInstrument() {
    dataview::DataView& view = w_.dataView;
    if (refuseUnusable()) return;
    if (view.selectedKind() == core::LogKind::None || view.SelectedLogSeqNo == 0) {
        w_.dialogs.message(platform::LoadResText(TextNoInstrument),
                           platform::LoadResText(TextNoInstrumentTitle),
                           platform::MsgIcon::Information);
        return;
    }
    // Into the stored instrument's own object: the connected instrument stays as it is.
    core::clsInstrument& stored = w_.host.storedInstrument();
    stored.LoadDatabase(view.SelectedLogSeqNo);
    w_.host.ShowInstrumentInfo(stored);
    showOnly(InstrumentFrame);
}

void DownloadChoice::showOnly(int frame) {
    for (QGroupBox* each : w_.fraMenu)
        each->hide();
    w_.fraMenu[frame]->show();
    w_.host.Form_Resize();
}

void DownloadChoice::select(const LibraryKey& key) {
    core::DownloadReads reads(store_);
    select(key, reads);
}

void DownloadChoice::select(const LibraryKey& key, core::DownloadReads& reads) {
    if (!key.isDownload()) return;
    dataview::DataView& view = w_.dataView;
    view.SelectedLogType = core::TypesNumber(core::LogKind::None);
    view.SelectedLogSeqNo = 0;
    unusable_ = unusableOf(key, reads);
    if (unusable_) return;
    // Both halves of the selection come from this one key, or neither: never the kind of one
    // download with the number of another.
    const KindInfo* kind = key.logKind();
    const std::optional<int32_t> seqNo = key.seqNo();
    if (!kind || !seqNo) return;
    view.SelectedLogType = core::TypesNumber(kind->logKind);
    view.SelectedLogSeqNo = *seqNo;
}

bool DownloadChoice::anyChosen() const {
    return (w_.dataView.selectedKind() != core::LogKind::None &&
            w_.dataView.SelectedLogSeqNo != 0) ||
           unusable_.has_value();
}

void DownloadChoice::forget(const std::vector<int64_t>& deleted) {
    dataview::DataView& view = w_.dataView;
    const auto gone = [&deleted](int64_t seqNo) {
        return std::find(deleted.begin(), deleted.end(), seqNo) != deleted.end();
    };
    const bool selectedGone = view.SelectedLogSeqNo != 0 && gone(view.SelectedLogSeqNo);
    const bool unusableGone = unusable_ && gone(unusable_->seqNo);
    if (!selectedGone && !unusableGone) return;
    // The selected download is gone: nothing can be opened until another is chosen.
    view.SelectedLogType = core::TypesNumber(core::LogKind::None);
    view.SelectedLogSeqNo = 0;
    unusable_.reset();
    ShowNoDetail(w_.page);
}

}  // namespace library
