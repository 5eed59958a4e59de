#include "platform/gui/WrappedDocumentLayout.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <optional>

#include "platform/LineBreaks.h"

namespace platform {

namespace {

// The width of a page that has none: no paragraph reaches it, each stays on one line.
constexpr qreal Unbounded = 1e6;

// Ends a line `characters` after its start. The toolkit counts columns in glyphs, which a
// surrogate pair or a mark combined with its letter make fewer than the characters: fewer are
// asked for until the line ends there.
void endLineAfter(QTextLine& line, int characters, qreal width) {
    int columns = characters;
    line.setNumColumns(columns, width);
    while (line.textLength() > characters && columns > 1)
        line.setNumColumns(--columns, width);
}

// Lays out the lines of a paragraph, `text`, `width` wide, one below another from its top;
// returns how high they stand. (A paragraph's own layout does not hold its text: it reads it
// from the document.) The toolkit ends each line where its own rules let it, or where the line is
// full when a piece is wider than a whole line; a line it would end where the text may not break is
// ended at the last place before that where it may.
qreal layOutLines(QTextLayout& layout, const QString& text, qreal width, QTextOption option) {
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::optional<QList<qsizetype>> breaks;  // found once a line wraps: most fit on one
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        const int start = line.textStart(), end = start + line.textLength();
        if (end < text.size()) {
            if (!breaks) breaks = LineBreaks(text);
            const auto next = std::lower_bound(breaks->cbegin(), breaks->cend(), end);
            const bool allowed = next != breaks->cend() && *next == end;
            if (!allowed && next != breaks->cbegin() && *(next - 1) > start)
                endLineAfter(line, static_cast<int>(*(next - 1) - start), width);
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

qreal heightOf(const QTextLayout& layout) {
    if (layout.lineCount() == 0) return 0;
    const QTextLine last = layout.lineAt(layout.lineCount() - 1);
    return last.y() + last.height();
}

qreal widestLine(const QTextLayout& layout) {
    qreal widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
    return widest;
}

// The selections of a paint that fall in a paragraph, as ranges of its text.
QList<QTextLayout::FormatRange> selectionsIn(
    const QTextBlock& block, const QAbstractTextDocumentLayout::PaintContext& context) {
    QList<QTextLayout::FormatRange> ranges;
    const int position = block.position(), length = block.length();
    for (const QAbstractTextDocumentLayout::Selection& selection : context.selections) {
        const int start = std::max(selection.cursor.selectionStart() - position, 0);
        const int end = std::min(selection.cursor.selectionEnd() - position, length);
        if (end > start) ranges.append({start, end - start, selection.format});
    }
    return ranges;
}

// A scratch copy of a paragraph's text with its formats, to be laid out apart from it.
std::unique_ptr<QTextLayout> copyOf(const QTextBlock& block, const QTextDocument& document) {
    auto copy = std::make_unique<QTextLayout>(block.text(), document.defaultFont());
    copy->setFormats(block.textFormats());
    return copy;
}

}  // namespace

WrappedDocumentLayout::WrappedDocumentLayout(QTextDocument* document)
    : QAbstractTextDocumentLayout(document) {}

qreal WrappedDocumentLayout::lineWidth() const {
    const qreal page = document()->pageSize().width();
    if (page <= 0) return Unbounded;
    return std::max<qreal>(page - 2 * document()->documentMargin(), 0);
}

void WrappedDocumentLayout::documentChanged(int from, int /*charsRemoved*/, int charsAdded) {
    const QTextDocument* doc = document();
    const int count = doc->blockCount();
    const qreal width = lineWidth();
    const QTextBlock firstChanged = doc->findBlock(from);
    const QTextBlock lastChanged = doc->findBlock(from + charsAdded);
    int first = firstChanged.isValid() ? firstChanged.blockNumber() : 0;
    int last = lastChanged.isValid() ? lastChanged.blockNumber() : count - 1;
    // Another width lays every paragraph out again (another font or option changes them all).
    if (width != laidOutWidth_ || tops_.empty()) {
        first = 0;
        last = count - 1;
        laidOutWidth_ = width;
        widest_ = 0;
    }
    // The paragraphs above the change keep their places.
    first = std::min(first, std::max(static_cast<int>(tops_.size()) - 1, 0));
    const qreal margin = doc->documentMargin();
    tops_.resize(count + 1);
    qreal y = first == 0 ? margin : tops_[first];
    const QTextOption option = doc->defaultTextOption();
    QTextBlock block = doc->findBlockByNumber(first);
    for (int n = first; n < count && block.isValid(); ++n, block = block.next()) {
        QTextLayout* layout = block.layout();
        // The paragraphs below the change keep their lines and only move.
        if (n <= last || layout->lineCount() == 0) {
            block.clearLayout();
            layOutLines(*layout, block.text(), width, option);
            widest_ = std::max(widest_, widestLine(*layout));
        }
        layout->setPosition(QPointF(margin, y));
        tops_[n] = y;
        y += heightOf(*layout);
    }
    tops_[count] = y;
    const QSizeF size(width == Unbounded ? widest_ + 2 * margin : doc->pageSize().width(),
                      y + margin);
    if (size != size_) {
        size_ = size;
        emit documentSizeChanged(size);
    }
    emit update(QRectF(0, tops_[first], Unbounded, Unbounded));
}

int WrappedDocumentLayout::blockAt(qreal y) const {
    const auto below = std::upper_bound(tops_.cbegin(), tops_.cend() - 1, y);
    const int n = static_cast<int>(below - tops_.cbegin()) - 1;
    return std::clamp(n, 0, static_cast<int>(tops_.size()) - 2);
}

void WrappedDocumentLayout::draw(QPainter* painter, const PaintContext& context) {
    if (tops_.size() < 2) return;
    const bool clipped = context.clip.isValid();
    const int first = clipped ? blockAt(context.clip.top()) : 0;
    const int last = clipped ? blockAt(context.clip.bottom()) : static_cast<int>(tops_.size()) - 2;
    const QVariant cursorWidth = property("cursorWidth");
    QTextBlock block = document()->findBlockByNumber(first);
    for (int n = first; n <= last && block.isValid(); ++n, block = block.next()) {
        QTextLayout* layout = block.layout();
        painter->setPen(context.palette.color(QPalette::Text));
        layout->draw(painter, QPointF(), selectionsIn(block, context), context.clip);
        const int cursor = context.cursorPosition - block.position();
        if (cursor >= 0 && cursor < block.length())
            layout->drawCursor(painter, QPointF(), cursor,
                               cursorWidth.isValid() ? cursorWidth.toInt() : 1);
    }
}

int WrappedDocumentLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const {
    if (tops_.size() < 2) return -1;
    const QTextBlock block = document()->findBlockByNumber(blockAt(point.y()));
    const QTextLayout* layout = block.layout();
    if (!block.isValid() || layout->lineCount() == 0) return -1;
    const QPointF at = point - layout->position();
    // The line at that height: the first above the lines, the last below them.
    QTextLine line = layout->lineAt(0);
    for (int i = 1; i < layout->lineCount() && at.y() >= line.y() + line.height(); ++i)
        line = layout->lineAt(i);
    const bool onText = at.y() >= line.y() && at.y() < line.y() + line.height() &&
                        at.x() >= line.x() && at.x() <= line.x() + line.naturalTextWidth();
    if (accuracy == Qt::ExactHit && !onText) return -1;
    return block.position() + line.xToCursor(at.x());
}

int WrappedDocumentLayout::pageCount() const {
    return 1;
}

QSizeF WrappedDocumentLayout::documentSize() const {
    return size_;
}

QRectF WrappedDocumentLayout::frameBoundingRect(QTextFrame* /*frame*/) const {
    return QRectF(QPointF(), size_);
}

QRectF WrappedDocumentLayout::blockBoundingRect(const QTextBlock& block) const {
    if (!block.isValid()) return {};
    const int n = block.blockNumber();
    if (n + 1 >= static_cast<int>(tops_.size())) return {};
    const qreal width = laidOutWidth_ == Unbounded ? widest_ : laidOutWidth_;
    return QRectF(document()->documentMargin(), tops_[n], width, tops_[n + 1] - tops_[n]);
}

qreal WrappedDocumentLayout::heightAt(qreal width) const {
    const QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    const qreal lines = std::max<qreal>(width - 2 * margin, 0);
    qreal height = 2 * margin;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        height += layOutLines(*copyOf(block, *doc), block.text(), lines, doc->defaultTextOption());
    return height;
}

qreal WrappedDocumentLayout::naturalWidth() const {
    const QTextDocument* doc = document();
    qreal widest = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const std::unique_ptr<QTextLayout> copy = copyOf(block, *doc);
        layOutLines(*copy, block.text(), Unbounded, doc->defaultTextOption());
        widest = std::max(widest, widestLine(*copy));
    }
    return widest + 2 * doc->documentMargin();
}

}  // namespace platform
