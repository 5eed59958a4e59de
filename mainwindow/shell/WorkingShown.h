#pragma once

#include <QString>

class QWidget;

// The window shows that it works while it waits longer than a moment for work off its thread
// (a database step, a file on a slow disk; platform/Waiting.h): the wait cursor, and its title
// followed by what it does. A wait the window names itself (its settings save) is told so from
// its start, and the long waits inside it change nothing more. Everything is put back as the
// wait ends, or as the window goes, should it go while a wait still runs.
namespace shell {

class WorkingShown {
  public:
    // Shows on `window`; from now on every long wait of the window thread is told to it.
    explicit WorkingShown(QWidget& window);
    ~WorkingShown();
    WorkingShown(const WorkingShown&) = delete;
    WorkingShown& operator=(const WorkingShown&) = delete;

    // While one lives, the window tells what it does: its title followed by the text `textId`
    // says (its one argument, the title), and the wait cursor.
    class Told {
      public:
        Told(WorkingShown& shown, int textId);
        ~Told();
        Told(const Told&) = delete;
        Told& operator=(const Told&) = delete;

      private:
        WorkingShown& shown_;
    };

    // Whether the window shows now that it works.
    bool showing() const { return depth_ > 0; }

  private:
    void begin(int textId);
    void end();

    QWidget& window_;
    QString title_;  // as it was before it told what the window does
    int depth_ = 0;  // long waits and told scopes, nested
};

}  // namespace shell
