/*
 * Fills the Instrument Information page: identity labels, a calibration grid and an alarm-point
 * grid for gas 3, and a frame title that says where the data came from. ShowInstrumentInfo does
 * all the filling. It tells the library's stored instrument from the window's own by object
 * address, and shows dashes when the window's instrument holds nothing read. ShowConnectionState
 * redraws only while the window's own instrument is shown. RefreshInstrumentPages redraws the
 * status, both pages and the visible frame after the data changes.
 */
#include "mainwindow/settings/InstrumentInfo.h"

#include "core/CalDue.h"
#include "core/GasCommon.h"
#include "core/ModMain.h"
#include "link/ShownSerialNo.h"
#include "mainwindow/common/MenuPages.h"
#include "trendview/GridHelpers.h"

namespace settings {

namespace {

enum Text : int {
    TextNotConnected = 5057,
    TextSample = 5058,
    TextConnected = 5059,
    TextCalibrationBlock = 5626,
    TextGas = 5631,
    TextCalibDate = 5632,
    TextBefore = 5633,
    TextAfter = 5634,
    TextAutoCal = 5635,
    TextDue = 5636,
    TextSensorGas = 5640,
    TextWarning = 5642,
    TextAlarm = 5643,
    TextStel = 5644,
    TextTwa = 5645,
    TextAlarmBlock = 5672,
};

// The calibration gas of the page.
constexpr int16_t Gas = 3;
// Identity values: serial number, station, user, ROM number, SUM.
constexpr int SerialValue = 3, StationValue = 4, UserValue = 5, RomValue = 7, SumValue = 9;
// Alignment codes passed to the grid.
constexpr int AlignLeft = 1, AlignCentre = 4;

QString res(int id) {
    return platform::LoadResText(id);
}

// A grid of a title row over the whole width, a caption row and one row of values.
void layOutGrid(platform::FlexGrid& grid, const QString& title, const QStringList& captions,
                int cols) {
    // Redraw stays off on return; ShowInstrumentInfo's scope guard turns it back on.
    grid.setRedraw(false);
    grid.Clear();
    grid.setRows(3);
    grid.setCols(cols);
    grid.setFixedRows(2);
    grid.setFixedCols(0);
    grid.setCell(platform::FlexProperty::BackColor, 2, 0, 2, cols - 1, 0);
    grid.setMergeCells(2);
    // The title is written into every column of row 0 so that merging row 0 joins them into one
    // cell across the width.
    for (int col = 0; col < cols; ++col)
        grid.setTextMatrix(0, col, title);
    grid.setMergeRow(0, true);
    for (int col = 0; col < captions.size(); ++col)
        grid.setTextMatrix(1, col, captions[col]);
    // Every column is centred, then the first value cell alone is set to the left.
    grid.setColAlignment(-1, AlignCentre);
    grid.setCell(platform::FlexProperty::Alignment, 2, 0, 2, 0, AlignLeft);
}

}  // namespace

InstrumentInfo::InstrumentInfo(InstrumentInfoWiring wiring) : w_(std::move(wiring)) {}

void InstrumentInfo::ShowInstrumentInfo(const core::clsInstrument& inst) {
    InstrumentPage& p = w_.page;
    QGroupBox* title = w_.fraMenu[mainwindow::Page::InstrumentInformation];
    // The title starts as not connected; only stored data, or settings read from the instrument
    // now connected, replace it below.
    title->setTitle(res(TextNotConnected));
    layOutGrid(*p.vfgInst, res(TextCalibrationBlock),
               {res(TextGas), res(TextCalibDate), res(TextBefore), res(TextAfter), res(TextAutoCal),
                res(TextDue)},
               6);
    layOutGrid(*p.vfgInstSensor, res(TextAlarmBlock),
               {res(TextSensorGas), res(TextWarning), res(TextAlarm), res(TextStel), res(TextTwa)},
               6);
    // Whichever way the function returns, including the dashes-only early return, both grids are
    // redrawn.
    const auto drawn = qScopeGuard([&p] {
        p.vfgInst->setRedraw(true);
        p.vfgInstSensor->setRedraw(true);
    });

    // The stored instrument is recognised by its address, not its contents, so a copy of it counts
    // as the window's instrument or as neither.
    const bool stored = &inst == &StoredInstrument;
    // The window's instrument counts as read only while its communication flags are nonzero.
    const bool read = !stored && &inst == &w_.host.instrument() && inst.CommFlags() != 0;
    // Recorded so that ShowConnectionState leaves a shown stored instrument alone.
    w_.fields.StoredInfoShown = stored;
    for (int value : {SerialValue, StationValue, UserValue, RomValue, SumValue})
        p.lblInst[value]->clear();
    const QString none = QStringLiteral("-----");
    if (!stored && !read) {
        trendview::FillGridRow(*p.vfgInst, 2, 0, false, {none, none, none, none, none, none});
        trendview::FillGridRow(*p.vfgInstSensor, 2, 0, false, {none, none, none, none, none});
        return;
    }
    // "[Connected]" says that the instrument shown is the one in the cradle now.
    if (stored)
        title->setTitle(res(TextSample));
    else if (w_.shown.connectedAs(w_.link.Identity()))
        title->setTitle(res(TextConnected));
    p.lblInst[SerialValue]->setText(comm::ShownSerialNo(inst.SerialNo()));
    p.lblInst[UserValue]->setText(inst.UserID());
    p.lblInst[RomValue]->setText(QString::number(inst.RomNumber()));
    p.lblInst[SumValue]->setText(inst.SUM());

    const int16_t point = inst.GasPoint(Gas);
    const QString caption = core::GasCaption(&inst, Gas, true);
    const rt::OleDate calibrated = inst.CalibDate(Gas);
    // By the connected instrument's calibration interval, without the guard of the Last
    // Calibration page: a never calibrated instrument is overdue.
    const core::CalDueInfo due = core::CalDueOfAnyDate(calibrated, w_.host.instrument().CalLimit());
    trendview::FillGridRow(
        *p.vfgInst, 2, 0, false,
        {caption, core::FormatValidDate(calibrated), core::ValueText(inst.CalibBefore(Gas), point),
         core::ValueText(inst.CalibAfter(Gas), point), core::ValueText(inst.AutoCalib(Gas), point),
         core::CalDueText(due)});
    // The due cell in the Last Calibration page's colours.
    p.vfgInst->setCell(platform::FlexProperty::BackColor, 2, 5, 2, 5, core::CalDueColor(due));
    trendview::FillGridRow(
        *p.vfgInstSensor, 2, 0, false,
        {caption, core::ValueText(inst.Warning(Gas), point),
         core::ValueText(inst.Alarm(Gas), point), core::ValueText(inst.Stel(Gas), point),
         core::ValueText(inst.Twa(Gas), point)});
}

// A stored instrument on show is kept. Otherwise the page is redrawn for the window's instrument,
// so its title follows the connection.
void InstrumentInfo::ShowConnectionState() {
    if (!w_.fields.StoredInfoShown) ShowInstrumentInfo(w_.host.instrument());
}

// The index of the last visible frame is taken before the redraws, and only that frame is
// repainted after them; when none is visible, frame 0 is repainted.
void InstrumentInfo::RefreshInstrumentPages() {
    int shown = 0;
    for (int i = 0; i < w_.fraMenu.count(); ++i)
        if (!w_.fraMenu[i]->isHidden()) shown = i;
    w_.host.UpdateStatusLabels();
    ShowInstrumentInfo(w_.host.instrument());
    w_.host.ShowSettingsGrid();
    w_.fraMenu[shown]->update();
}

}  // namespace settings
