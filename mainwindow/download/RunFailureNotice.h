#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTextDocument>

namespace platform {
class WrappedDocumentLayout;
}

namespace download {

// The notice of a failed automatic run, above the status log: in red, it names the run's
// instrument and why the run failed, and stays until the user clicks it, however many lines the
// runs after it write. A later failure takes its place and says how many earlier ones were not
// dismissed; a later run that succeeds leaves it as it is. Hidden while there is nothing to tell.
// The label holds the text as written (what it tells to assistive tools); its lines are drawn
// from a document of its own, wrapped where their language breaks them, a path never after a
// hyphen of its names (platform::WrappedDocumentLayout).
class RunFailureNotice : public QLabel {
    Q_OBJECT
  public:
    explicit RunFailureNotice(QWidget* parent = nullptr);
    // An automatic run of the instrument with the serial number `serialNo` (as shown) failed;
    // `failure`: the lines that tell why, none when the run told nothing more.
    void tell(const QString& serialNo, const QStringList& failure);
    // The notice has been read: hidden until the next failure.
    void dismiss();
    // How many failed runs it stands for now (0 when hidden).
    int failedRuns() const { return failedRuns_; }
    // How high it stands at a width (twips) with its text wrapped; 0 while it is hidden.
    double heightAt(double widthTwips) const;
    // How high it stands at a width (pixels), its lines wrapped as they are drawn.
    int heightForWidth(int width) const override;

  signals:
    // Shown, changed, or dismissed: the page makes room for it again.
    void changed();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    // Where the lines stand inside the frame and its margin.
    QRect linesArea() const;
    const platform::WrappedDocumentLayout& layout() const;

    int failedRuns_ = 0;
    QTextDocument* lines_;
};

}  // namespace download
