/*
 * Keeps a grid's texts, check states, colours, alignments, sizes and merge settings behind Qt's
 * table-model interface, and turns them into the roles a view asks for. Setters check indexes with
 * checkRow, checkCol or checkCell, change the stores, then report the touched block through
 * changed, which stays silent while a batch is open; endBatch sends one reset instead. setRows and
 * setCols trim every per-cell store, including cached texts and the colour source's block, so
 * nothing outlives the shape. Texts and colours may come from per-row functions: a text is made on
 * first read and cached in its column, a colour is asked for on every read, and both become stored
 * values when replaced or overlapped.
 */
#include "platform/gui/FlexGridModel.h"

#include <algorithm>

#include "runtime/Color.h"
#include "runtime/RuntimeError.h"
#include "runtime/Strings.h"

namespace platform {

namespace {

// A text change touches both of these roles, because data answers both from text().
const QList<int> TextRoles{Qt::DisplayRole, Qt::EditRole};

void checkCount(int count) {
    // Zero is allowed and empties the grid; only a negative count raises ErrInvalidCall, before
    // any state changes.
    if (count < 0) throw rt::RuntimeError(rt::ErrInvalidCall);
}

void checkAlignment(int alignment) {
    // Values 0..8 are explicit alignments and AlignGeneral is the last allowed one.
    if (alignment < 0 || alignment > FlexGridModel::AlignGeneral) {
        throw rt::RuntimeError(rt::ErrInvalidCall);
    }
}

// Alignments 0..8 count left/centre/right in threes, top/centre/bottom within each three.
Qt::Alignment toQtAlignment(int alignment) {
    static constexpr Qt::AlignmentFlag horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter,
                                                       Qt::AlignRight};
    static constexpr Qt::AlignmentFlag vertical[] = {Qt::AlignTop, Qt::AlignVCenter,
                                                     Qt::AlignBottom};
    // For example, alignment 5 gives horizontal[1] | vertical[2], centred and bottom. Only 0..8
    // may reach here; alignmentData handles AlignGeneral first, since 9 / 3 would index past the
    // table.
    return horizontal[alignment / 3] | vertical[alignment % 3];
}

}  // namespace

// The defaults are white cells, black text and light grey for fixed cells.
FlexGridModel::FlexGridModel(QObject* parent)
    : QAbstractTableModel(parent),
      backColor_(rt::RGB(255, 255, 255)),
      foreColor_(rt::RGB(0, 0, 0)),
      backColorFixed_(rt::RGB(224, 224, 224)) {}

int FlexGridModel::rowCount(const QModelIndex& parent) const {
    // A valid parent asks for children, and a flat table has none.
    return parent.isValid() ? 0 : rows_;
}

int FlexGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols();
}

QVariant FlexGridModel::data(const QModelIndex& index, int role) const {
    // The view may still ask for cells of a batch's old shape: those have no data.
    const int row = index.row(), col = index.column();
    // This check keeps stale indexes away from text() and cellBackColor, which would throw for a
    // cell outside the grid.
    if (!index.isValid() || row >= rows_ || col >= cols()) return {};
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return text(row, col);
        case Qt::BackgroundRole: {
            const int32_t own = cellBackColor(row, col);
            // Own colour 0 means none, so a cell falls back to the fixed colour if it is in a
            // fixed row or column, else to the grid's back colour.
            const int32_t rgb = own != 0 ? own : isFixed(row, col) ? backColorFixed_ : backColor_;
            return rt::ColorFromRgbLong(rgb);
        }
        case Qt::ForegroundRole:
            return rt::ColorFromRgbLong(foreColor_);
        case Qt::TextAlignmentRole:
            return alignmentData(row, col);
        case Qt::CheckStateRole: {
            const int state = checked(row, col);
            if (state == 0) return {};
            // State 0 returns no value, so the view draws no box. State 1 shows Checked and any
            // other nonzero state shows Unchecked.
            return state == 1 ? Qt::Checked : Qt::Unchecked;
        }
        default:
            return {};
    }
}

// No bounds check is done here: a cell that was never set, or lies outside the grid, reads 0.
int FlexGridModel::checked(int row, int col) const {
    const auto found = checked_.find({row, col});
    return found == checked_.end() ? 0 : found->second;
}

void FlexGridModel::setChecked(int row, int col, int state) {
    // Storing 0 erases the entry, so the map holds only cells that have a box.
    if (state == 0)
        checked_.erase({row, col});
    else
        checked_[{row, col}] = state;
    if (!batching()) emit dataChanged(index(row, col), index(row, col), {Qt::CheckStateRole});
}

Qt::ItemFlags FlexGridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    // Neither ItemIsEditable nor ItemIsUserCheckable is set, so the view itself never opens an
    // editor or toggles a box.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant FlexGridModel::alignmentData(int row, int col) const {
    const int alignment = cellAlignment(row, col);
    if (alignment != AlignGeneral) return QVariant::fromValue(toQtAlignment(alignment));
    // General alignment puts text that rt::IsNumeric accepts on the right and other text on the
    // left.
    const Qt::Alignment general = rt::IsNumeric(text(row, col)) ? Qt::AlignRight : Qt::AlignLeft;
    return QVariant::fromValue(general | Qt::AlignVCenter);
}

void FlexGridModel::beginBatch() {
    // Batches don't nest: the first endBatch ends the batch, however many beginBatch calls came
    // before.
    batching_ = true;
}

void FlexGridModel::endBatch() {
    // The reset tells every view that anything may have changed, shape included.
    batching_ = false;
    // The flag is cleared first, and the reset is sent even when nothing changed during the batch.
    beginResetModel();
    endResetModel();
}

void FlexGridModel::setRows(int rows) {
    checkCount(rows);
    if (rows == rows_) return;
    // The decision is taken before any store changes, because the begin and end notifications must
    // surround the change. Growing from 3 rows to 5 inserts rows 3..4; shrinking from 5 to 3
    // removes rows 3..4.
    const bool tell = !batching_;
    if (tell && rows > rows_) beginInsertRows({}, rows_, rows - 1);
    if (tell && rows < rows_) beginRemoveRows({}, rows, rows_ - 1);
    const bool growing = rows > rows_;
    for (Column& column : columns_) {
        // texts is only cut here, never grown: new rows read as empty through text().
        if (column.texts.size() > static_cast<size_t>(rows)) column.texts.resize(rows);
        // New rows are not sourced, and sourced is only kept where the column has a source.
        if (!column.sourced.empty()) column.sourced.resize(rows, false);
        // Cached texts of dropped rows are removed, so a later growth cannot show them again.
        if (!growing && !column.made.empty())
            std::erase_if(column.made, [rows](const auto& entry) { return entry.first >= rows; });
    }
    rowDates_.resize(rows);
    rows_ = rows;
    fixedRows_ = std::min(fixedRows_, rows);
    if (!growing) {
        dropRows(backColors_, rows);
        dropRows(alignments_, rows);
        // A colour block that starts at or past the new end is dropped without keeping its
        // colours. Otherwise it is clipped: a block of rows 2..9 with 5 rows left ends at row 4.
        if (colorSource_ && rows <= colorRange_.row1) dropColorSource(false);
        if (colorSource_) colorRange_.row2 = std::min(colorRange_.row2, rows - 1);
    }
    // Heights and merge flags of rows past the new count are dropped. When growing there are none,
    // so this does nothing.
    rowHeights_.erase(rowHeights_.lower_bound(rows), rowHeights_.end());
    mergeRows_.erase(mergeRows_.lower_bound(rows), mergeRows_.end());
    if (tell && growing) endInsertRows();
    if (tell && !growing) endRemoveRows();
}

void FlexGridModel::setCols(int cols) {
    checkCount(cols);
    const int old = this->cols();
    if (cols == old) return;
    const bool tell = !batching_;
    if (tell && cols > old) beginInsertColumns({}, old, cols - 1);
    if (tell && cols < old) beginRemoveColumns({}, cols, old - 1);
    // Dropped columns take their texts and sources with them, and new columns start as
    // AlignGeneral and DefaultSize.
    columns_.resize(cols);
    fixedCols_ = std::min(fixedCols_, cols);
    if (cols < old) {
        dropCols(backColors_, cols);
        dropCols(alignments_, cols);
        // Same clipping as setRows: a block with col1 2..6 and 4 columns left ends at column 3.
        if (colorSource_ && cols <= colorRange_.col1) dropColorSource(false);
        if (colorSource_) colorRange_.col2 = std::min(colorRange_.col2, cols - 1);
    }
    if (tell && cols > old) endInsertColumns();
    if (tell && cols < old) endRemoveColumns();
}

void FlexGridModel::setFixedRows(int rows) {
    // rows may equal rows(), which makes every row fixed.
    if (rows < 0 || rows > rows_) throw rt::RuntimeError(rt::ErrInvalidCall);
    const int old = std::exchange(fixedRows_, rows);
    // Only rows that switch between fixed and scrolling are reported: going from 1 to 3 fixed rows
    // reports rows 1..2.
    if (old != rows) changedRows(std::min(old, rows), std::max(old, rows) - 1, {});
}

void FlexGridModel::setFixedCols(int cols) {
    if (cols < 0 || cols > this->cols()) throw rt::RuntimeError(rt::ErrInvalidCall);
    const int old = std::exchange(fixedCols_, cols);
    // Merged runs stop at the boundary of the fixed columns, so every row may merge anew.
    if (old != cols) changedAll({});
}

void FlexGridModel::checkRow(int row) const {
    if (row < 0 || row >= rows_) throw rt::RuntimeError(rt::ErrSubscript);
}

void FlexGridModel::checkCol(int col) const {
    if (col < 0 || col >= cols()) throw rt::RuntimeError(rt::ErrSubscript);
}

void FlexGridModel::checkCell(int row, int col) const {
    checkRow(row);
    checkCol(col);
}

CellRange FlexGridModel::checkedRange(int row1, int col1, int row2, int col2) const {
    checkCell(row1, col1);
    checkCell(row2, col2);
    // The corners are put in order: (5,2) and (1,4) give rows 1..5 and columns 2..4.
    return {std::min(row1, row2), std::min(col1, col2), std::max(row1, row2), std::max(col1, col2)};
}

const QString& FlexGridModel::text(int row, int col) const {
    checkCell(row, col);
    const Column& column = columns_[col];
    // A sourced row is made once and then served from made. The returned reference points into
    // made, texts or a static, so it should not be held across later changes to the model.
    if (!column.sourced.empty() && column.sourced[row]) {
        auto found = column.made.find(row);
        if (found == column.made.end()) found = column.made.emplace(row, column.source(row)).first;
        return found->second;
    }
    // A static empty string lets rows past the end of texts return a reference.
    static const QString none;
    return static_cast<size_t>(row) < column.texts.size() ? column.texts[row] : none;
}

void FlexGridModel::setText(int row, int col, const QString& text) {
    checkCell(row, col);
    Column& column = columns_[col];
    if (column.texts.size() <= static_cast<size_t>(row)) column.texts.resize(row + 1);
    column.texts[row] = text;
    // Setting a sourced cell makes its text the cell's own, so the source's cached or later text
    // no longer replaces it.
    if (!column.sourced.empty() && column.sourced[row]) {
        column.sourced[row] = false;
        column.made.erase(row);
    }
    changed({row, col, row, col}, TextRoles);
}

void FlexGridModel::clearTexts() {
    for (Column& column : columns_) {
        column.texts.clear();
        column.sourced.clear();
        column.made.clear();
        // Clearing also drops every source, so no row regains a made text.
        column.source = nullptr;
    }
    changedAll(TextRoles);
}

void FlexGridModel::makePending(Column& column) {
    // Each sourced row takes its cached text if it was read, otherwise the source is called now.
    // After that the column has no sourced rows, though source is left for the caller to replace.
    for (size_t row = 0; row < column.sourced.size(); ++row) {
        if (!column.sourced[row]) continue;
        if (column.texts.size() <= row) column.texts.resize(row + 1);
        const auto found = column.made.find(static_cast<int>(row));
        column.texts[row] =
            found != column.made.end() ? found->second : column.source(static_cast<int>(row));
    }
    column.sourced.clear();
    column.made.clear();
}

void FlexGridModel::setTextSource(int col, int first, int last, TextSource source) {
    checkCol(col);
    // An empty span changes nothing and keeps the old source.
    if (first > last) return;
    checkRow(first);
    checkRow(last);
    Column& column = columns_[col];
    // The old source's rows become plain texts first, so rows outside the new span keep what they
    // showed.
    makePending(column);
    column.source = std::move(source);
    // With first 2 and last 4, only rows 2..4 are marked; sourced is sized to the current row
    // count.
    column.sourced.assign(rows_, false);
    std::fill(column.sourced.begin() + first, column.sourced.begin() + last + 1, true);
    changed({first, col, last, col}, TextRoles);
}

rt::OleDate FlexGridModel::rowDate(int row) const {
    checkRow(row);
    return rowDates_[row];
}

void FlexGridModel::setRowDate(int row, rt::OleDate date) {
    checkRow(row);
    rowDates_[row] = date;
}

uint64_t FlexGridModel::cellKey(int row, int col) {
    // The row goes in the high 32 bits and the column in the low ones, so the map orders cells by
    // row and then by column. For example, (2,3) gives (2 << 32) | 3.
    return (static_cast<uint64_t>(row) << 32) | static_cast<uint32_t>(col);
}

int32_t FlexGridModel::lookUp(const CellMap& map, int row, int col, int32_t missing) {
    const auto found = map.find(cellKey(row, col));
    return found == map.end() ? missing : found->second;
}

void FlexGridModel::setInRange(CellMap& map, const CellRange& range, int32_t value, int32_t none) {
    // Storing the none value erases instead, one key span from col1 to col2 per row, so maps hold
    // only real values.
    if (value == none) {
        for (int r = range.row1; r <= range.row2; ++r)
            map.erase(map.lower_bound(cellKey(r, range.col1)),
                      map.upper_bound(cellKey(r, range.col2)));
        return;
    }
    // The keys come in their order: each goes in next to the one before.
    auto hint = map.lower_bound(cellKey(range.row1, range.col1));
    for (int r = range.row1; r <= range.row2; ++r)
        for (int c = range.col1; c <= range.col2; ++c)
            hint = std::next(map.insert_or_assign(hint, cellKey(r, c), value));
}

void FlexGridModel::dropRows(CellMap& map, int rows) {
    // With row-major keys, every cell of rows from `rows` on lies at or after cellKey(rows, 0), so
    // one erase removes them.
    map.erase(map.lower_bound(cellKey(rows, 0)), map.end());
}

void FlexGridModel::dropCols(CellMap& map, int cols) {
    std::erase_if(map, [cols](const auto& entry) {
        // The column is in the low 32 bits, which scatters a column's cells across the map, so
        // every entry is scanned.
        return static_cast<int>(entry.first & 0xFFFFFFFFu) >= cols;
    });
}

int32_t FlexGridModel::cellBackColor(int row, int col) const {
    checkCell(row, col);
    const auto found = backColors_.find(cellKey(row, col));
    // A cell's own colour wins; inside the source's block the source is called on every read;
    // otherwise the result is 0.
    if (found != backColors_.end()) return found->second;
    const CellRange& r = colorRange_;
    if (colorSource_ && row >= r.row1 && row <= r.row2 && col >= r.col1 && col <= r.col2)
        return colorSource_(row);
    return 0;
}

void FlexGridModel::setCellBackColor(const CellRange& range, int32_t rgb) {
    if (colorSource_) {
        const CellRange& r = colorRange_;
        // If the new range covers the whole block, the source's colours are all overwritten and
        // are discarded. If the range only overlaps the block, they are first kept as own colours
        // so cells outside the range keep theirs. If they don't meet, the source stays.
        const bool covers = range.row1 <= r.row1 && range.row2 >= r.row2 && range.col1 <= r.col1 &&
                            range.col2 >= r.col2;
        const bool meets = range.row1 <= r.row2 && range.row2 >= r.row1 && range.col1 <= r.col2 &&
                           range.col2 >= r.col1;
        if (covers)
            dropColorSource(false);
        else if (meets)
            dropColorSource(true);
    }
    setInRange(backColors_, range, rgb, 0);
    changed(range, {Qt::BackgroundRole});
}

void FlexGridModel::setBackColorSource(const CellRange& range, ColorSource source) {
    // A previous source's colours are kept as own colours, and those inside the new block are then
    // erased below.
    if (colorSource_) dropColorSource(true);
    // The cells' own colours inside the block give way to the source's.
    const auto first = backColors_.lower_bound(cellKey(range.row1, 0));
    // This is a cheap test for any own colour in the block's rows, and any column counts; the
    // per-row erase runs only when it finds one.
    if (first != backColors_.end() && first->first < cellKey(range.row2 + 1, 0))
        setInRange(backColors_, range, 0, 0);
    colorRange_ = range;
    colorSource_ = std::move(source);
    changed(range, {Qt::BackgroundRole});
}

void FlexGridModel::dropColorSource(bool keep) {
    // The source is moved to a local so it can still be called after the member is emptied.
    const ColorSource source = std::move(colorSource_);
    colorSource_ = nullptr;
    if (!keep) return;
    const CellRange& r = colorRange_;
    for (int row = r.row1; row <= r.row2; ++row) {
        const int32_t rgb = source(row);
        if (rgb == 0) continue;
        for (int col = r.col1; col <= r.col2; ++col)
            backColors_.try_emplace(cellKey(row, col), rgb);
    }
}

int FlexGridModel::cellAlignment(int row, int col) const {
    checkCell(row, col);
    // A cell without its own alignment takes its column's.
    return lookUp(alignments_, row, col, columns_[col].alignment);
}

void FlexGridModel::setCellAlignment(const CellRange& range, int alignment) {
    checkAlignment(alignment);
    // A cell keeps an alignment of its own even when it equals its column's, so that a later
    // change of the column leaves it as set.
    setInRange(alignments_, range, alignment, -1);
    changed(range, {Qt::TextAlignmentRole});
}

int FlexGridModel::colAlignment(int col) const {
    checkCol(col);
    return columns_[col].alignment;
}

void FlexGridModel::setColAlignment(int col, int alignment) {
    checkAlignment(alignment);
    // Column -1 sets every column; alignments set on cells stay as they were.
    if (col == -1) {
        for (Column& column : columns_)
            column.alignment = alignment;
        changedAll({Qt::TextAlignmentRole});
        return;
    }
    checkCol(col);
    columns_[col].alignment = alignment;
    changedCols(col, col, {Qt::TextAlignmentRole});
}

void FlexGridModel::setBackColor(int32_t rgb) {
    backColor_ = rgb;
    // Each of these grid-wide colours can change every cell, so all of them are reported.
    changedAll({Qt::BackgroundRole});
}

void FlexGridModel::setForeColor(int32_t rgb) {
    foreColor_ = rgb;
    changedAll({Qt::ForegroundRole});
}

void FlexGridModel::setBackColorFixed(int32_t rgb) {
    backColorFixed_ = rgb;
    changedAll({Qt::BackgroundRole});
}

int FlexGridModel::colWidth(int col) const {
    checkCol(col);
    return columns_[col].width;
}

void FlexGridModel::setColWidth(int col, int pixels) {
    checkCol(col);
    // Widths and hidden flags send no signal.
    columns_[col].width = pixels;
}

bool FlexGridModel::colHidden(int col) const {
    checkCol(col);
    return columns_[col].hidden;
}

void FlexGridModel::setColHidden(int col, bool hidden) {
    checkCol(col);
    columns_[col].hidden = hidden;
}

int FlexGridModel::rowHeight(int row) const {
    checkRow(row);
    const auto found = rowHeights_.find(row);
    return found == rowHeights_.end() ? DefaultSize : found->second;
}

void FlexGridModel::setRowHeight(int row, int pixels) {
    checkRow(row);
    // Setting DefaultSize erases the entry, so rowHeights() lists only heights that were set.
    if (pixels == DefaultSize) {
        rowHeights_.erase(row);
    } else {
        rowHeights_[row] = pixels;
    }
}

void FlexGridModel::setMergeCells(int mode) {
    // The mode is stored as given, and mergedColumns merges for any nonzero value.
    mergeCells_ = mode;
    changedAll({});
}

bool FlexGridModel::mergeRow(int row) const {
    checkRow(row);
    return mergeRows_.contains(row);
}

void FlexGridModel::setMergeRow(int row, bool merge) {
    checkRow(row);
    if (merge) {
        mergeRows_.insert(row);
    } else {
        mergeRows_.erase(row);
    }
    changedRows(row, row, {});
}

std::pair<int, int> FlexGridModel::mergedColumns(int row, int col) const {
    const QString& own = text(row, col);
    // There is no merge when merging is off, when the text is empty, or when the row is not
    // flagged.
    if (mergeCells_ == 0 || own.isEmpty() || !mergeRows_.contains(row)) return {col, col};
    const bool fixed = col < fixedCols_;
    const int lowest = fixed ? 0 : fixedCols_;
    // With fixedCols_ 1 and texts "a","a","a","b", column 1 spans 1..2 while column 0 stays 0..0,
    // because the search stops at the boundary of the fixed columns.
    const int highest = fixed ? fixedCols_ - 1 : cols() - 1;
    int first = col, last = col;
    while (first > lowest && text(row, first - 1) == own)
        --first;
    while (last < highest && text(row, last + 1) == own)
        ++last;
    return {first, last};
}

void FlexGridModel::changed(const CellRange& range, const QList<int>& roles) {
    // While batching, the reset sent by endBatch stands in for these signals.
    if (batching_) return;
    emit dataChanged(index(range.row1, range.col1), index(range.row2, range.col2), roles);
}

void FlexGridModel::changedAll(const QList<int>& roles) {
    // An empty grid has no cell to make an index from, so nothing is sent.
    if (rows_ > 0 && cols() > 0) changed({0, 0, rows_ - 1, cols() - 1}, roles);
}

void FlexGridModel::changedRows(int first, int last, const QList<int>& roles) {
    if (cols() > 0) changed({first, 0, last, cols() - 1}, roles);
}

void FlexGridModel::changedCols(int first, int last, const QList<int>& roles) {
    if (rows_ > 0) changed({0, first, rows_ - 1, last}, roles);
}

}  // namespace platform
