#include "mainwindow/library/CalibrationList.h"

#include <QScopeGuard>
#include <array>
#include <exception>
#include <functional>
#include <memory>

#include "core/CalDue.h"
#include "core/GasCommon.h"
#include "core/ModMain.h"
#include "core/library/LatestCalibrations.h"
#include "platform/gui/KeyCodes.h"
#include "platform/gui/WaitCursor.h"
#include "runtime/Format.h"

namespace library {

namespace {

enum Text : int {
    TextNotFound = 5352,
    TextNotFoundTitle = 5353,
    TextDeleteRow = 5357,
    TextDeleteRowTitle = 5358,
    TextDatesHeader = 5661,
    TextValuesHeader = 5662,
    TextLastCalibration = 5671,
    TextDelete = 5792,
};

constexpr int ViewDates = core::CalibrationDates, ViewValues = core::CalibrationValues,
              ViewDue = core::CalibrationsDue;

const QString Dashes = QStringLiteral("-----");

using Line = core::LatestCalibration;
using LineText = std::function<QString(const Line&)>;

// The texts of columns 1.. of the dates view and of the values view.
std::vector<LineText> dateTexts() {
    return {[](const Line& l) { return l.serial; }, [](const Line& l) { return l.user; },
            [](const Line& l) { return core::FormatValidDate(l.calibrated); },
            [](const Line& l) { return rt::GeneralDate(l.written); }};
}

std::vector<LineText> valueTexts() {
    std::vector<LineText> texts = {[](const Line& l) { return l.serial; },
                                   [](const Line& l) { return l.user; },
                                   [](const Line& l) { return l.gasName; }};
    for (size_t i = 0; i < 3; ++i)
        texts.push_back([i](const Line& l) {
            return l.enabled ? core::ValueText(l.values[i], l.point) : Dashes;
        });
    texts.push_back([](const Line& l) { return l.enabled ? core::CalDueText(l.due) : Dashes; });
    return texts;
}

}  // namespace

CalibrationList::CalibrationList(CalibrationListWiring wiring) : w_(std::move(wiring)) {
    w_.page.mnuHistDel->setText(platform::LoadResText(TextDelete));
}

int CalibrationList::view() const {
    for (int i = 0; i < w_.page.optHistory.count(); ++i)
        if (w_.page.optHistory[i]->isChecked()) return i;
    return ViewDates;
}

void CalibrationList::ShowCalibrationHistory() {
    platform::FlexGrid& grid = *w_.page.vfgHistory;
    const int shown = view();
    // A list shown again while this one is read (from the events let through meanwhile) is the
    // newer one: this one then leaves the grid to it.
    const int64_t generation = ++generation_;
    core::CalibrationReading reading =
        core::LatestCalibrations(w_.paths.database()).read(shown, rt::OleDate::now());
    auto lines = std::make_shared<std::vector<Line>>(std::move(reading.lines));
    const std::exception_ptr fault = reading.fault;
    const int stored = reading.stored;
    if (generation != generation_) return;

    grid.setRedraw(false);
    const auto drawn = qScopeGuard([this, &grid] {
        grid.setRedraw(true);
        grid.Refresh();
        w_.host.Form_Resize();
    });
    const QString header =
        shown == ViewValues
            ? platform::LoadResText(TextValuesHeader)
            : platform::LoadResText(TextDatesHeader, {platform::LoadResText(TextLastCalibration)});
    const QStringList captions = header.split(QLatin1Char('|'));
    grid.Clear();
    grid.setRows(1);
    grid.setCols(static_cast<int>(captions.size()));
    grid.setCell(platform::FlexProperty::BackColor, 0, 0, 0, grid.Cols() - 1, 0);
    grid.FormatString(header);

    // The grid is sized once; its texts and colours are made as its cells are read.
    rowKeys_.clear();
    const int count = static_cast<int>(lines->size());
    rowKeys_.reserve(lines->size());
    for (const Line& line : *lines)
        rowKeys_.push_back(line.key);
    grid.setRows(count + 1);
    if (count > 0) {
        const std::shared_ptr<const std::vector<Line>> kept = std::move(lines);
        const std::vector<LineText> texts = shown == ViewValues ? valueTexts() : dateTexts();
        grid.setTextSource(0, 1, count, [](int row) { return QString::number(row); });
        for (int col = 1; col < grid.Cols() && col <= static_cast<int>(texts.size()); ++col)
            grid.setTextSource(col, 1, count, [kept, text = texts[col - 1]](int row) {
                return text((*kept)[static_cast<size_t>(row - 1)]);
            });
        // The due state colours the row; the row number keeps the fixed column's look.
        if (grid.Cols() > 1)
            grid.setBackColorSource(1, 1, count, grid.Cols() - 1, [kept](int row) {
                return (*kept)[static_cast<size_t>(row - 1)].colour;
            });
    }
    // The rows read before a fault stay shown.
    if (fault) std::rethrow_exception(fault);
    if (stored < 1)
        w_.dialogs.message(platform::LoadResText(TextNotFound),
                           platform::LoadResText(TextNotFoundTitle), platform::MsgIcon::Critical);
}

void CalibrationList::optHistory_Click(int index) {
    // A view chosen by the program while the page is not shown (the defaults after a power
    // off) waits for the page to open: its refill could only stop an automatic run with a
    // message box about the list.
    if (!w_.fields.ActivationPending && !w_.frame->isHidden()) ShowCalibrationHistory();
    w_.page.cmdLastCal->setEnabled(index != ViewDue);
}

void CalibrationList::vfgHistory_MouseDown(int button, int row) {
    if (button != platform::RightButton) return;
    const int shown = view();
    if (shown != ViewDates && shown != ViewValues) return;
    // The row under the pointer is the one the menu acts on, as the user sees it marked.
    platform::FlexGrid& grid = *w_.page.vfgHistory;
    if (row >= grid.FixedRows() && row < grid.Rows()) grid.setRow(row);
    w_.dialogs.popup(*w_.page.mnuHistDels, QCursor::pos());
}

void CalibrationList::vfgHistory_RowColChange() {
    if (w_.fields.HistoryGridFilling) return;
    w_.fields.HistoryGridFilling = true;
    const auto done = qScopeGuard([this] { w_.fields.HistoryGridFilling = false; });
    platform::FlexGrid& grid = *w_.page.vfgHistory;
    grid.setRowSel(grid.Row());
}

void CalibrationList::cmdLastCal_Click() {
    platform::FlexGrid& grid = *w_.page.vfgHistory;
    if (grid.Row() < 1 || grid.Row() >= grid.Rows() || !w_.printForms) return;
    const platform::WaitCursor wait;
    const std::unique_ptr<mainwindow::PrintForm> form = w_.printForms();
    form->DataType = 4;
    form->Table = &grid;
    form->GoPrinter();
}

void CalibrationList::mnuHistDel_Click() {
    platform::FlexGrid& grid = *w_.page.vfgHistory;
    const int row = grid.Row();
    if (row < 1 || row >= grid.Rows() || grid.Cols() < 3 || row > static_cast<int>(rowKeys_.size()))
        return;
    // The row the user is asked about, by its key: while the questions are open the list may
    // be shown again, and a calibration stored meanwhile for the same instrument is another row.
    const int64_t key = rowKeys_[static_cast<size_t>(row - 1)];
    const QString serial = grid.TextMatrix(row, 1);
    if (!w_.askPassword()) return;
    if (w_.dialogs.message(platform::LoadResText(TextDeleteRow, {serial}),
                           platform::LoadResText(TextDeleteRowTitle),
                           platform::MsgIcon::Information,
                           platform::MsgButtons::YesNo) != platform::MsgAnswer::Yes)
        return;
    core::LatestCalibrations(w_.paths.database()).remove(key);
    ShowCalibrationHistory();
}

}  // namespace library
