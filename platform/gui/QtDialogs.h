#pragma once

// The Dialogs service on screen (Qt's boxes, file dialogs, choosers and popup menus), the box a
// password is asked in, and the closing of every one still open when the program is asked to end.

#include <QInputDialog>
#include <QMessageBox>
#include <memory>

#include "platform/Dialogs.h"

class QWidget;

namespace platform {

// The box a password is asked in: the prompt, a field that hides what is typed, OK and Cancel in
// the user's language.
std::unique_ptr<QInputDialog> MakePasswordDialog(QWidget* parent, const QString& prompt,
                                                 const QString& title);

// A message box as the program shows it: its text selectable, its lines wrapped where the text
// may break (MessageText).
std::unique_ptr<QMessageBox> MakeMessageBox(QMessageBox::Icon icon, const QString& title,
                                            const QString& text,
                                            QMessageBox::StandardButtons buttons, QWidget* parent);

// The program is asked to end: every popup and modal window open is closed, innermost first; a
// dismissed dialog answers as if the user had closed it. A window that refuses to close is left
// as it is.
void DismissOpenDialogs();

class QtDialogs : public Dialogs {
  public:
    MsgAnswer message(const QString& text, const QString& title, MsgIcon icon,
                      MsgButtons buttons) override;
    std::optional<QString> openFileName(const QString& title, const QString& initialPath,
                                        const QString& filter) override;
    std::optional<QString> saveFileName(const QString& title, const QString& initialPath,
                                        const QString& filter, int& filterIndex) override;
    QAction* popup(QMenu& menu, const QPoint& globalPos) override;
    std::optional<QFont> chooseFont(const QFont& initial) override;
    std::optional<int32_t> chooseColor(int32_t initial) override;
    std::optional<QString> password(const QString& prompt, const QString& title) override;
};

}  // namespace platform
