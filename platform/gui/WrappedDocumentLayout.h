#pragma once

// How the text of a box, of the status log and of a notice is laid out: paragraphs one below
// another, each wrapped at the page's width only where its text may break (platform/LineBreaks),
// so that a path's folder names stay whole without any mark in the text: what the widget holds,
// and so what the user selects, copies, drags or searches, is the text as written. A piece wider
// than a whole line is broken where the toolkit breaks it rather than cut off.
//
// It lays out plain paragraphs (their fonts, colours and tab stops; no tables, lists, frames or
// pictures): what a read-only text box holds. A change lays out again the paragraphs it touched
// and moves those below: a line added at the end of a long log costs that line alone. It draws
// them with their selection and answers where a point falls, for a text edit's mouse and keys.

#include <QAbstractTextDocumentLayout>
#include <vector>

namespace platform {

class WrappedDocumentLayout : public QAbstractTextDocumentLayout {
  public:
    explicit WrappedDocumentLayout(QTextDocument* document);

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    // How high the document stands laid out `width` wide, its margins included; its own lines
    // stay as they are.
    qreal heightAt(qreal width) const;
    // How wide its widest paragraph is on one line, its margins included.
    qreal naturalWidth() const;

  protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

  private:
    // The width the lines are laid out at: the page's less its margins; none while the page has
    // no width.
    qreal lineWidth() const;
    // The number of the paragraph at a height (the first above them all, the last below).
    int blockAt(qreal y) const;

    std::vector<qreal> tops_;  // the top of each paragraph, then the bottom of the last one
    qreal laidOutWidth_ = 0;
    qreal widest_ = 0;  // the widest line laid out
    QSizeF size_;
};

}  // namespace platform
