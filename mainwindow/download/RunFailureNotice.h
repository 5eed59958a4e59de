#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>

namespace download {

// The notice of a failed automatic run, above the status log: in red, it names the run's
// instrument and why the run failed, and stays until the user clicks it, however many lines the
// runs after it write. A later failure takes its place and says how many earlier ones were not
// dismissed; a later run that succeeds leaves it as it is. Hidden while there is nothing to tell.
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

  signals:
    // Shown, changed, or dismissed: the page makes room for it again.
    void changed();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    int failedRuns_ = 0;
};

}  // namespace download
