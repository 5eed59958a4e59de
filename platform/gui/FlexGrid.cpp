/*
 * Turns Basic-style property calls into calls on a FlexGridModel that holds the cells and a
 * FlexGridView that shows them. Setters store into the model and, unless the model is batching
 * (Redraw off), push the change to the view at once; turning Redraw back on ends the batch, places
 * the current cell again and repaints. The grid keeps its own current cell (row_, col_) apart from
 * the view's cursor, which cannot stand on a fixed cell; the view's currentChanged feeds user
 * moves back, and noteCurrentCell raises RowColChange once per new cell. An event filter on the
 * view and its mouse surfaces starts edits, toggles check boxes, reports the cell under the mouse
 * and watches the client width.
 */
#include "platform/gui/FlexGrid.h"

#include <QHeaderView>

#include <QCursor>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "platform/Twips.h"
#include "platform/gui/FlexGridModel.h"
#include "platform/gui/FlexGridView.h"
#include "runtime/RuntimeError.h"

namespace platform {

namespace {

// The only MousePointer values applyCursor acts on; any other value gives the surfaces back their
// default pointer.
constexpr int WaitPointer = 11, CustomPointer = 99;

// A negative width or height does not go through the conversion: it becomes the model's default
// size, which is how setColWidth(c, -1) restores a column.
int toPixels(int twips) {
    return twips < 0 ? FlexGridModel::DefaultSize
                     : static_cast<int>(std::lround(twipsToPixels(twips)));
}

// Rounded to whole twips; since sizes are stored in whole pixels, a width set in twips can read
// back rounded, e.g. 1507 twips at 15 per pixel stores 100 pixels and reads back 1500.
int toTwips(int pixels) {
    return static_cast<int>(std::lround(pixelsToTwips(pixels)));
}

}  // namespace

// The model is given this grid as its parent, so it goes with the widget; its shape is set before
// the view is made, so the view's first layout already sees a title row, a title column and the
// scrolling cell (1, 1).
FlexGrid::FlexGrid(QWidget* parent) : QWidget(parent), model_(new FlexGridModel(this)) {
    // The smallest grid with a title row, a row title column and one cell to scroll.
    model_->setRows(2);
    model_->setCols(2);
    model_->setFixedRows(1);
    model_->setFixedCols(1);
    row_ = 1;
    col_ = 1;
    view_ = new FlexGridView(model_, this);
    view_->applyLayout();
    // Focus given to the grid (by the program or the Tab key) lands in the table.
    setFocusProxy(view_);
    // Tracking lets moves without a pressed button reach eventFilter, so mouseMoved and
    // MouseRow/MouseCol follow the pointer.
    for (QWidget* surface : view_->mouseSurfaces()) {
        surface->setMouseTracking(true);
        surface->installEventFilter(this);
    }
    view_->installEventFilter(this);  // keys that start an edit
    // Rows added or removed change the scroll bar's range before the bar shows or hides, which can
    // change the client width without any resize.
    connect(view_->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            [this] { noteClientWidth(); });
    connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // An invalid current index (the view losing its cursor) is ignored, so the grid's
                // own current cell stays as the program left it.
                if (!current.isValid()) return;
                row_ = current.row();
                col_ = current.column();
                noteCurrentCell();
            });
    syncCurrentCell();
}

FlexGrid::~FlexGrid() = default;

int FlexGrid::Rows() const {
    return model_->rows();
}

void FlexGrid::setRows(int rows) {
    model_->setRows(rows);
    // The current row is pulled back into range, e.g. row 5 with setRows(3) becomes 2; with 0 rows
    // it becomes -1, which syncCurrentCell skips.
    row_ = std::min(row_, rows - 1);
    layOut();
}

int FlexGrid::Cols() const {
    return model_->cols();
}

void FlexGrid::setCols(int cols) {
    model_->setCols(cols);
    col_ = std::min(col_, cols - 1);
    layOut();
}

int FlexGrid::FixedRows() const {
    return model_->fixedRows();
}

void FlexGrid::setFixedRows(int rows) {
    model_->setFixedRows(rows);
    layOut();
}

int FlexGrid::FixedCols() const {
    return model_->fixedCols();
}

void FlexGrid::setFixedCols(int cols) {
    model_->setFixedCols(cols);
    layOut();
}

QString FlexGrid::TextMatrix(int row, int col) const {
    return model_->text(row, col);
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text) {
    model_->setText(row, col, text);
}

void FlexGrid::FormatString(const QString& format) {
    const QStringList headings = format.split(QLatin1Char('|'));
    // Columns are only ever added here: "a|b|c" on a 2-column grid makes 3 columns, while a
    // 5-column grid keeps 5 and only its first three titles change.
    if (Cols() < headings.size()) setCols(static_cast<int>(headings.size()));
    if (Rows() == 0) setRows(1);
    for (int col = 0; col < headings.size(); ++col)
        model_->setText(0, col, headings[col]);
}

void FlexGrid::Clear() {
    model_->clearTexts();
}

void FlexGrid::setTextSource(int col, int first, int last, std::function<QString(int row)> source) {
    model_->setTextSource(col, first, last, std::move(source));
}

int FlexGrid::Row() const {
    return row_;
}

void FlexGrid::setRow(int row) {
    // The row is checked before the pending edit is ended or anything moves, so a bad row leaves
    // the edit and the current cell as they were.
    model_->checkRow(row);
    // A pending edit is finished first (a refused one is dropped).
    EndEditing();
    row_ = row;
    syncCurrentCell();
    // Told here as well as through currentChanged, since syncCurrentCell leaves the view alone
    // while batching or on a fixed cell; toldCell_ keeps the two paths from telling the same cell
    // twice.
    noteCurrentCell();
}

int FlexGrid::Col() const {
    return col_;
}

void FlexGrid::setCol(int col) {
    model_->checkCol(col);
    EndEditing();
    col_ = col;
    syncCurrentCell();
    noteCurrentCell();
}

QString FlexGrid::Text() const {
    return model_->text(row_, col_);
}

void FlexGrid::setText(const QString& text) {
    model_->setText(row_, col_, text);
}

int32_t FlexGrid::CellBackColor() const {
    return Cell(FlexProperty::BackColor, row_, col_);
}

void FlexGrid::setCellBackColor(int32_t rgb) {
    setCell(FlexProperty::BackColor, row_, col_, row_, col_, rgb);
}

int FlexGrid::CellAlignment() const {
    return Cell(FlexProperty::Alignment, row_, col_);
}

void FlexGrid::setCellAlignment(int alignment) {
    setCell(FlexProperty::Alignment, row_, col_, row_, col_, alignment);
}

int32_t FlexGrid::Cell(int property, int row, int col) const {
    switch (property) {
        case FlexProperty::Alignment:
            return model_->cellAlignment(row, col);
        case FlexProperty::BackColor:
            return model_->cellBackColor(row, col);
        default:
            throw rt::RuntimeError(rt::ErrInvalidCall);
    }
}

void FlexGrid::setCell(int property, int row1, int col1, int row2, int col2, int32_t value) {
    // The whole block is checked before any cell changes, so a bad corner raises even when the
    // property is unknown, and a good block is never half-applied.
    const CellRange range = model_->checkedRange(row1, col1, row2, col2);
    switch (property) {
        case FlexProperty::Alignment:
            model_->setCellAlignment(range, value);
            break;
        case FlexProperty::BackColor:
            model_->setCellBackColor(range, value);
            break;
        default:
            throw rt::RuntimeError(rt::ErrInvalidCall);
    }
}

void FlexGrid::setBackColorSource(int row1, int col1, int row2, int col2,
                                  std::function<int32_t(int row)> source) {
    model_->setBackColorSource(model_->checkedRange(row1, col1, row2, col2), std::move(source));
}

int FlexGrid::ColAlignment(int col) const {
    return model_->colAlignment(col);
}

void FlexGrid::setColAlignment(int col, int alignment) {
    model_->setColAlignment(col, alignment);
}

int FlexGrid::ColWidth(int col) const {
    return toTwips(view_->colWidthPixels(col));
}

void FlexGrid::setColWidth(int col, int twips) {
    // Column -1 runs this method for each column in turn, each applied to the view on its own
    // unless batching.
    if (col == -1) {
        for (int c = 0; c < Cols(); ++c)
            setColWidth(c, twips);
        return;
    }
    model_->setColWidth(col, toPixels(twips));
    // While batching, the view learns of the width only from the reset at the end of the batch.
    if (!model_->batching()) view_->applyColumn(col);
}

int FlexGrid::clientWidthPixels() const {
    // The grid's own width: the table follows it only once the grid is shown. Whether the
    // vertical scroll bar is needed by its range, which follows the rows at once: the bar
    // itself shows or hides a moment later.
    const QScrollBar* bar = view_->verticalScrollBar();
    const bool scrolls = view_->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn ||
                         (view_->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
                          bar->maximum() > bar->minimum());
    // The bar's size hint is used because the bar may not be shown yet and so may have no width of
    // its own to read.
    const int scrollBar = scrolls ? bar->sizeHint().width() : 0;
    return std::max(0, width() - 2 * view_->frameWidth() - scrollBar);
}

void FlexGrid::noteClientWidth() {
    // The margin is what the border and scroll bar take, so a change of the grid's width alone
    // keeps it equal and tells nothing; the first measurement (clientMargin_ still -1) is only
    // recorded.
    const int margin = width() - clientWidthPixels();
    if (margin == clientMargin_) return;
    const bool told = clientMargin_ >= 0;
    clientMargin_ = margin;
    if (told) emit clientWidthChanged();
}

int FlexGrid::ClientWidth() const {
    return toTwips(clientWidthPixels());
}

bool FlexGrid::ExtendLastCol() const {
    return view_->horizontalHeader()->stretchLastSection();
}

void FlexGrid::setExtendLastCol(bool extend) {
    view_->horizontalHeader()->setStretchLastSection(extend);
}

int FlexGrid::RowHeight(int row) const {
    return toTwips(view_->rowHeightPixels(row));
}

void FlexGrid::setRowHeight(int row, int twips) {
    model_->setRowHeight(row, toPixels(twips));
    if (!model_->batching()) view_->applyRowHeight(row);
}

bool FlexGrid::ColHidden(int col) const {
    return model_->colHidden(col);
}

void FlexGrid::setColHidden(int col, bool hidden) {
    model_->setColHidden(col, hidden);
    if (!model_->batching()) view_->applyColumn(col);
}

int FlexGrid::MergeCells() const {
    return model_->mergeCells();
}

void FlexGrid::setMergeCells(int mode) {
    model_->setMergeCells(mode);
}

bool FlexGrid::MergeRow(int row) const {
    return model_->mergeRow(row);
}

void FlexGrid::setMergeRow(int row, bool merge) {
    model_->setMergeRow(row, merge);
}

QString FlexGrid::ShownText(int row, int col) const {
    model_->checkCell(row, col);
    return view_->shownText(row, col);
}

int FlexGrid::mergedSpan(int row, int col) const {
    return view_->mergedSpan(row, col);
}

bool FlexGrid::Redraw() const {
    return !model_->batching();
}

void FlexGrid::setRedraw(bool redraw) {
    // Asking for the state already in force does nothing, so a second Redraw off does not begin
    // another batch.
    if (redraw == Redraw()) return;
    if (!redraw) {
        model_->beginBatch();
        // Updates are off on the whole grid so nothing paints a model the view has not yet been
        // told about.
        setUpdatesEnabled(false);
        return;
    }
    // The reset lays the view out anew (FlexGridView::applyLayout).
    model_->endBatch();
    // Placed after endBatch because every syncCurrentCell during the batch was skipped, and before
    // updates return so the first paint shows the cursor where it belongs.
    syncCurrentCell();
    setUpdatesEnabled(true);
    Refresh();
}

void FlexGrid::Refresh() {
    view_->repaintAll();
}

int FlexGrid::TopRow() const {
    return view_->topRow();
}

void FlexGrid::setTopRow(int row) {
    view_->setTopRow(row);
}

int FlexGrid::BottomRow() const {
    return view_->bottomRow();
}

std::pair<int, int> FlexGrid::cellAt(const QPoint& point) const {
    return view_->cellAt(view_->mapFrom(this, point));
}

void FlexGrid::setMousePointer(int pointer) {
    mousePointer_ = pointer;
    applyCursor();
}

void FlexGrid::setMouseIcon(const QPixmap& icon) {
    mouseIcon_ = icon;
    applyCursor();
}

rt::OleDate FlexGrid::RowDate(int row) const {
    return model_->rowDate(row);
}

void FlexGrid::setRowDate(int row, rt::OleDate date) {
    model_->setRowDate(row, date);
}

int32_t FlexGrid::BackColor() const {
    return model_->backColor();
}

void FlexGrid::setBackColor(int32_t rgb) {
    model_->setBackColor(rgb);
}

int32_t FlexGrid::ForeColor() const {
    return model_->foreColor();
}

void FlexGrid::setForeColor(int32_t rgb) {
    model_->setForeColor(rgb);
}

int32_t FlexGrid::BackColorFixed() const {
    return model_->backColorFixed();
}

void FlexGrid::setBackColorFixed(int32_t rgb) {
    model_->setBackColorFixed(rgb);
}

void FlexGrid::noteCurrentCell() {
    // toldCell_ starts at (-1, -1), so the first current cell is always told.
    if (toldCell_ == std::pair(row_, col_)) return;
    toldCell_ = {row_, col_};
    emit RowColChange();
}

void FlexGrid::setRowSel(int row) {
    rowSel_ = row;
    QItemSelectionModel* selection = view_->selectionModel();
    // With either end outside the rows nothing is marked, yet rowSel_ keeps the value asked for,
    // so RowSel reads it back.
    if (row < 0 || row >= Rows() || row_ < 0 || row_ >= Rows()) {
        selection->clearSelection();
        return;
    }
    // Whole rows from the smaller end to the larger, e.g. current row 4 and setRowSel(2) mark rows
    // 2..4 across every column.
    const int first = std::min(row, row_), last = std::max(row, row_);
    selection->select(QItemSelection(model_->index(first, 0), model_->index(last, Cols() - 1)),
                      QItemSelectionModel::ClearAndSelect);
}

QAbstractItemModel* FlexGrid::model() const {
    return model_;
}

bool FlexGrid::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // While an edit is open, every event of its editor goes to editorEvent and nothing below sees
    // it.
    if (editor_ && watched == editor_) return editorEvent(event);
    if (watched == view_->viewport() && type == QEvent::Resize) noteClientWidth();
    if (watched == view_ && type == QEvent::KeyPress && editable_ && !editor_) {
        // F2 or a character starts an edit of the current cell; the character goes in.
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (key->key() == Qt::Key_F2) return EditCell();
        if (key->key() == Qt::Key_Space && model_->checked(row_, col_) != 0) return EditCell();
        // A printable, non-space character opens the edit and replaces the line's text with that
        // character; when EditCell refuses, the view gets the key as usual. A list editor takes no
        // character, but the key is still consumed.
        if (text.size() == 1 && text.at(0).isPrint() && !text.at(0).isSpace()) {
            if (!EditCell()) return false;
            if (auto* line = qobject_cast<QLineEdit*>(editor_)) {
                line->clear();
                typeIntoEditor(text.at(0));
            }
            return true;
        }
        return false;
    }
    if (type == QEvent::MouseButtonDblClick && editable_ && !editor_) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const auto* surface = static_cast<QWidget*>(watched);
        const auto [row, col] = cellAt(surface->mapTo(this, mouse->position().toPoint()));
        // Check-box cells are left out here: their toggle comes from the button's release below,
        // and a double click would toggle them once more.
        if (row >= 0 && col >= 0 && model_->checked(row, col) == 0 && isCellEditable(row, col)) {
            // setRow and setCol end any edit pending elsewhere and tell RowColChange before the
            // new edit opens.
            setRow(row);
            setCol(col);
            EditCell();
            return true;
        }
        return false;
    }
    if (type != QEvent::MouseMove && type != QEvent::MouseButtonPress &&
        type != QEvent::MouseButtonRelease) {
        return QWidget::eventFilter(watched, event);
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const auto* surface = static_cast<QWidget*>(watched);
    // Recorded on releases too, so MouseRow/MouseCol always hold the cell of the last mouse event
    // seen.
    mouseCell_ = cellAt(surface->mapTo(this, mouse->position().toPoint()));
    const auto [row, col] = mouseCell_;
    if (type == QEvent::MouseMove) emit mouseMoved(row, col);
    if (type == QEvent::MouseButtonPress) emit mousePressed(mouse->button(), row, col);
    // A click on a check box of an editable grid toggles it.
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton && editable_ &&
        !editor_ && row >= 0 && col >= 0 && model_->checked(row, col) != 0 &&
        isCellEditable(row, col)) {
        setRow(row);
        setCol(col);
        EditCell();
    }
    if (type == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton) emit clicked();
    // False lets the view still handle the mouse itself (selection, scrolling, focus).
    return false;
}

void FlexGrid::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The view fills the grid, which is why clientWidthPixels can work from the grid's own width.
    view_->setGeometry(rect());
}

void FlexGrid::layOut() {
    if (!model_->batching()) view_->applyLayout();
}

void FlexGrid::syncCurrentCell() {
    // The table's cursor can only stand on a scrolling cell; a fixed current cell is the
    // program's alone.
    if (model_->batching() || row_ < 0 || col_ < 0 || model_->isFixed(row_, col_)) return;
    view_->setCurrentCell(row_, col_);
}

void FlexGrid::applyCursor() {
    // Pointer 99 without an icon does not count as custom and, not being 11 either, falls through
    // to the default pointer.
    const bool custom = mousePointer_ == CustomPointer && !mouseIcon_.isNull();
    for (QWidget* surface : view_->mouseSurfaces()) {
        if (custom) {
            surface->setCursor(QCursor(mouseIcon_));
        } else if (mousePointer_ == WaitPointer) {
            surface->setCursor(Qt::WaitCursor);
        } else {
            surface->unsetCursor();
        }
    }
}

}  // namespace platform
