/*
 * Lays out report pages on a graph::GraphSurface, with the surface's CurrentX and CurrentY as the
 * only position shared between calls. The heading stored by setHeading is drawn by printHeader.
 * Rows are placed by printRow into the ColumnX left edges and ColumnAlign modes, which setColumns,
 * alignFirst and fitColumns set beforehand and which keep their values from one report to the
 * next. breakPage follows each data row. Both breakPage and fitColumns call the owner's
 * letEventsThrough callback, so a long table gives the window a breath while it is measured and
 * printed.
 */
#include "printing/PageFrame.h"

#include <algorithm>

#include "records/ClsAlarm.h"
#include "runtime/Format.h"
#include "runtime/Strings.h"

namespace printing {

namespace {

// A cell is judged after trimming, so " 12.5 " aligns as a number.
bool numeric(const QString& text) {
    return rt::IsNumeric(rt::Trim(text));
}

}  // namespace

PageFrame::PageFrame(Events events) : events_(std::move(events)) {}

QString PageFrame::kindTitle(core::LogKind kind, const records::clsAlarm* alarm) {
    switch (kind) {
        case core::LogKind::IntervalTrend:
            return QStringLiteral(" (Interval Trend)");
        case core::LogKind::AlarmTrend:
            // With no alarm record the title falls back to the alarm trend's words.
            return alarm && alarm->KeptAsInterval() ? QStringLiteral(" (Interval Trend)")
                                                    : QStringLiteral(" (Alarm Trend)");
        case core::LogKind::CalibrationHistory:
            return QStringLiteral(" (Calibration History)");
        case core::LogKind::LastCalibrationReport:
            return QStringLiteral(" (Last Calibration)");
        case core::LogKind::AlarmEvents:
            return QStringLiteral(" (Alarm Event)");
        case core::LogKind::TroubleEvents:
            return QStringLiteral(" (Trouble Event)");
        case core::LogKind::PowerEvents:
            return QStringLiteral(" (Power Event)");
        case core::LogKind::SensorHistory:
            return QStringLiteral(" (Sensor History)");
        default:
            return QString();
    }
}

void PageFrame::printHeader(graph::GraphSurface& target) const {
    target.ForeColor = 0;
    // Only a printer takes the heading's face; a preview keeps the face its surface already has.
    if (target.isPrinter()) target.setFontName(heading_.printerFont);
    target.setFontSize(12);
    target.setFontBold(true);
    target.CurrentX = 10;
    target.CurrentY = 10;
    target.PrintStay(QStringLiteral("QM-73 Data Logger"));
    target.PrintStay(heading_.kind);
    target.setFontSize(9);
    // The time is measured after the switch to size 9, so its right end sits 300 units from the
    // edge at the size it prints in.
    const QString time = rt::GeneralDate(rt::OleDate::now());
    // Its right end 300 units from the right edge, its top at the title's top.
    target.CurrentX = target.ScaleWidth() - target.TextWidth(time) - 300;
    target.CurrentY = 10;
    target.Print(time);
    target.setFontBold(false);
}

void PageFrame::printRow(graph::GraphSurface& target, const QStringList& cells, int first) const {
    // The row height comes from the current font: with a "W" 200 twips high, each row moves
    // CurrentY down 220.
    const double h = 1.1 * target.TextHeight(QStringLiteral("W"));
    target.CurrentX = ColumnX[0];
    for (int k = 0; k < cells.size(); ++k) {
        const int i = first + k;
        // Cells whose column falls before 0 are skipped, and cells past the last column end the
        // row: with first = 9 and three cells, only columns 9 and 10 are printed.
        if (i < 0) continue;
        if (i >= static_cast<int>(ColumnX.size())) break;
        const QString& t = cells[k];
        const double left = ColumnX[static_cast<size_t>(i)];
        // A column reaches the next column's left edge; the last one reaches the surface's right
        // edge.
        const double w = i + 1 < static_cast<int>(ColumnX.size())
                             ? ColumnX[static_cast<size_t>(i) + 1] - left
                             : target.ScaleWidth() - left;
        double offset = 0;
        const auto centred = [&] { return (w - target.TextWidth(t)) / 2; };
        // Right alignment leaves a fifth of the column empty: a 1000-wide column and a 300-wide
        // text give an offset of 1000 - 300 - 200 = 500.
        const auto right = [&] { return w - target.TextWidth(t) - 0.2 * w; };
        switch (ColumnAlign[static_cast<size_t>(i)]) {
            case 1:
                offset = centred();
                break;
            case 2:
                offset = right();
                break;
            case 3:
                offset = numeric(t) ? right() : centred();
                break;
            case 4:
                // A mode 4 cell holding "---" is centred even though it is not numeric.
                offset = numeric(t) || t.contains(QLatin1String("---")) ? centred() : 0;
                break;
            default:
                break;
        }
        target.CurrentX = left + offset;
        target.PrintStay(t);
    }
    // The position moves down a row even when no cell fell in a column, which blankRow relies on.
    target.CurrentY += h;
}

void PageFrame::blankRow(graph::GraphSurface& target) const {
    printRow(target, {QString()});
}

bool PageFrame::breakPage(graph::GraphSurface& target, bool lastRow) {
    // After every row of a table: the place where a long job lets the window's events through.
    letEventsThrough();
    // The callback runs before the checks, so previews and last rows also let events through.
    if (!target.isPrinter() || lastRow || !(target.CurrentY > 0.95 * target.ScaleHeight()))
        return false;
    target.NewPage();
    printHeader(target);
    // The continued table's top: a tenth of the width.
    target.CurrentY = 0.1 * target.ScaleWidth();
    return true;
}

void PageFrame::rule(graph::GraphSurface& target, int width) {
    target.DrawWidth = width;
    target.CurrentX = 0;
    target.Line(0, target.CurrentY + 30, target.ScaleWidth(), target.CurrentY + 30, 0);
}

void PageFrame::setColumns(const graph::GraphSurface& target, std::initializer_list<double> at,
                           size_t first) {
    const double sw = target.ScaleWidth();
    // Only the named entries change; the others keep their earlier values.
    for (const double fraction : at)
        ColumnX[first++] = static_cast<float>(fraction * sw);
}

void PageFrame::alignFirst(size_t n, int32_t mode) {
    std::fill_n(ColumnAlign.begin(), n, mode);
}

void PageFrame::fitColumns(const graph::GraphSurface& target,
                           const std::vector<QStringList>& rows) {
    size_t columns = 0;
    for (const QStringList& row : rows)
        columns = std::max(columns, static_cast<size_t>(row.size()));
    // Capping at one less than the column count keeps ColumnX[columns], the edge moved after the
    // last measured column, inside the array.
    columns = std::min(columns, ColumnX.size() - 1);
    std::vector<double> widest(columns, 0.0);
    for (const QStringList& row : rows) {
        letEventsThrough();
        for (size_t i = 0; i < columns && i < static_cast<size_t>(row.size()); ++i)
            if (!row[static_cast<qsizetype>(i)].isEmpty())
                widest[i] = std::max(widest[i], target.TextWidth(row[static_cast<qsizetype>(i)]));
    }
    // Two spaces keep neighbouring cells apart, left-aligned or centred.
    const double gap = target.TextWidth(QStringLiteral("  "));
    const double right = target.ScaleWidth();
    // The last column has no cell after it; its right edge (which centres its cells) moves
    // with it.
    for (size_t i = 0; i + 1 < columns; ++i) {
        // The shortfalls add up from left to right: with edges 0 and 800, a widest cell of 900 and
        // a gap of 100, 200 is missing, so every later edge moves 200 right, capped at the width,
        // before the next column is measured.
        const double missing = widest[i] + gap - (ColumnX[i + 1] - ColumnX[i]);
        if (missing <= 0) continue;
        for (size_t j = i + 1; j <= columns; ++j)
            ColumnX[j] = static_cast<float>(std::min(right, ColumnX[j] + missing));
    }
}

void PageFrame::letEventsThrough() const {
    // With no callback set, the frame never yields.
    if (events_.letEventsThrough) events_.letEventsThrough();
}

}  // namespace printing
