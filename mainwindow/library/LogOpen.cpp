/*
 * Decides whether the library's chosen download can be opened, and opens it either in the data
 * view or as its instrument on the Instrument Information page. unusableOf reads the stored head
 * of a download key and returns the message and state for a download whose number, kind or
 * sampling cannot be read. selectDownload keeps that result in unusable_, and both commands ask
 * refuseUnusable first. Each command ends by showing its own frame alone through showOnly.
 */
#include "core/ModMain.h"
#include "mainwindow/common/MenuPages.h"
#include "mainwindow/library/LogLibrary.h"
#include "records/TrendLines.h"
#include "trendview/BrowseControls.h"
#include "trendview/BrowseTable.h"

namespace library {

namespace {

enum Text : int {
    TextNoData = 5301,
    TextNoDataTitle = 5302,
    TextNoInstrument = 5359,
    TextNoInstrumentTitle = 5360,
    TextDelete = 5792,
    TextUnusable = 5833,
    TextCannotRead = 5835,
    TextKindUnreadable = 5842,
    TextSamplingUnreadable = 5843,
    TextKindState = 5844,
    TextSamplingState = 5845,
    TextUnusableTitle = 5950,
};
// Indexes into the window's fraMenu frames.
constexpr int InstrumentFrame = mainwindow::Page::InstrumentInformation;
constexpr int DataViewFrame = mainwindow::Page::DataView;

}  // namespace

LogLibrary::LogLibrary(LibraryWiring wiring)
    : w_(std::move(wiring)),
      store_(w_.paths.database(),
             [](const platform::ResultSet& heads, int row) {
                 return records::TrendFileOf(heads, row);
             },
             {.rowsDeleted = [this](const std::vector<int64_t>& keys) { forgetSelection(keys); }}) {
    w_.page.mnuDelete->setText(platform::LoadResText(TextDelete));
}

namespace {

// A stored value as the user is shown it: its beginning, whatever it holds.
QString storedText(const std::optional<QString>& stored) {
    if (!stored) return QStringLiteral("Null");
    // Texts of 20 characters or fewer are shown whole; a 25-character text shows its first 20
    // followed by "...".
    return stored->size() <= 20 ? *stored : stored->left(20) + QStringLiteral("...");
}

}  // namespace

std::optional<LogLibrary::UnusableDownload> LogLibrary::unusableOf(const QString& key) const {
    const QChar letter = KeyLetter(key);
    const KindInfo* kind = KindOfDownloadLetter(letter);
    // Keys that are not a download's, such as group or kind nodes, are never unusable.
    if (!kind && letter != UnreadableKindLetter) return std::nullopt;
    const std::optional<int64_t> seqNo = KeyWholeNumber(key);
    if (!seqNo) return std::nullopt;
    const core::StoredKeys head = store_.keys(*seqNo);
    const QString& name = head.name;
    const QString number = QString::number(*seqNo);
    // A number that KeyWholeNumber reads but KeySeqNo does not cannot become the selected number,
    // so it is unusable whether or not its row was found.
    if (!KeySeqNo(key))
        return UnusableDownload{name, *seqNo, platform::LoadResText(TextUnusable, {name, number}),
                                platform::LoadResText(TextCannotRead, {number})};
    // A row that is gone is not reported here.
    if (!head.found) return std::nullopt;
    // Reached either by an unreadable kind in the stored row or by a key letter that names no
    // kind.
    if (!head.kind || !kind) {
        const QString stored = storedText(head.types);
        return UnusableDownload{name, *seqNo,
                                platform::LoadResText(TextKindUnreadable, {name, stored}),
                                platform::LoadResText(TextKindState, {stored})};
    }
    // A trend's sampling chooses how it is shown; none stored is the first.
    if ((kind->logKind == core::LogKind::IntervalTrend ||
         kind->logKind == core::LogKind::AlarmTrend) &&
        head.sampling && !head.samplingKey) {
        const QString stored = storedText(head.sampling);
        return UnusableDownload{name, *seqNo,
                                platform::LoadResText(TextSamplingUnreadable, {name, stored}),
                                platform::LoadResText(TextSamplingState, {stored})};
    }
    return std::nullopt;
}

bool LogLibrary::refuseUnusable() {
    // Refuses only while the data view has no download selected.
    if (!unusable_ || w_.dataView.selectedKind() != core::LogKind::None) return false;
    w_.dialogs.message(unusable_->refusal, platform::LoadResText(TextUnusableTitle),
                       platform::MsgIcon::Exclamation);
    return true;
}

void LogLibrary::cmdDetail_Click() {
    dataview::DataView& view = w_.dataView;
    if (refuseUnusable()) return;
    if (view.selectedKind() == core::LogKind::None) {
        w_.dialogs.message(platform::LoadResText(TextNoData),
                           platform::LoadResText(TextNoDataTitle), platform::MsgIcon::Information);
        return;
    }
    dataview::DataViewPage& p = w_.dataPage;
    // With neither Table nor Graph chosen, Table is chosen so the view has something to show.
    if (!p.optBrowse[trendview::BrowseView::Table]->isChecked() &&
        !p.optBrowse[trendview::BrowseView::Graph]->isChecked())
        p.optBrowse[trendview::BrowseView::Table]->setChecked(true);
    // Interval trends open condensed unless the settings ask for every sample.
    core::OutlineMode = !core::CompletelyView;
    view.ShowDataView();
    showOnly(DataViewFrame);
    // An alarm trend opens scrolled to its alarm, after the view is filled.
    if (view.selectedKind() == core::LogKind::AlarmTrend)
        trendview::ScrollToAlarm(view.records.alarm(), *p.vfgBrowse);
}

void LogLibrary::cmdLogInst_Click() {
    dataview::DataView& view = w_.dataView;
    if (refuseUnusable()) return;
    // A number of 0 is what selectDownload leaves when no download is selected.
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

void LogLibrary::showOnly(int frame) {
    // Every frame is hidden first, so only the one asked for is visible afterwards; the resize
    // then lays the window out for it.
    for (QGroupBox* each : w_.fraMenu)
        each->hide();
    w_.fraMenu[frame]->show();
    w_.host.Form_Resize();
}

}  // namespace library
