/*
 * Shows the program's modal boxes through Qt's dialogs: message boxes, file choosers, font and
 * colour pickers, popup menus and a password prompt. Each box is parented to the active window,
 * and the program's own icon, button and answer values are mapped to Qt's and back. MakeMessageBox
 * hides the box's own label and puts a MessageText in its place. DismissOpenDialogs closes
 * whatever popups and modal windows are open, so that a pending exec returns.
 */
#include "platform/gui/QtDialogs.h"

#include "platform/StringTable.h"
#include "platform/gui/MessageText.h"
#include "runtime/Color.h"

#include <QFontDialog>

#include <QColorDialog>
#include <QInputDialog>
#include <QLineEdit>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>

namespace platform {

// Popups are closed before modal windows. Each loop ends when none is active, or when the widget
// just closed is still the active one, so a widget that will not close cannot make it spin
// forever.
void DismissOpenDialogs() {
    for (QWidget *popup = nullptr, *last = nullptr;
         (popup = QApplication::activePopupWidget()) && popup != last; last = popup)
        popup->close();
    for (QWidget *modal = nullptr, *last = nullptr;
         (modal = QApplication::activeModalWidget()) && modal != last; last = modal) {
        // A dialog is rejected, so its exec returns as if cancelled; any other modal widget is
        // only closed.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
}

namespace {

// Ids in the string table for the password dialog's OK and Cancel captions.
enum Text : int {
    TextOk = 7003,
    TextCancel = 7004,
};

}  // namespace

namespace {

QMessageBox::Icon toIcon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Critical:
            return QMessageBox::Critical;
        case MsgIcon::Question:
            return QMessageBox::Question;
        case MsgIcon::Exclamation:
            return QMessageBox::Warning;
        case MsgIcon::Information:
            return QMessageBox::Information;
        case MsgIcon::None:
            break;
    }
    // MsgIcon::None, and any value outside the enum, gives a box without an icon.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons toButtons(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::OK:
            return QMessageBox::Ok;
        case MsgButtons::OKCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MsgButtons::AbortRetryIgnore:
            return QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore;
        case MsgButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MsgButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MsgButtons::RetryCancel:
            return QMessageBox::Retry | QMessageBox::Cancel;
    }
    // A value outside the enum falls back to a lone OK button.
    return QMessageBox::Ok;
}

MsgAnswer toAnswer(int button) {
    switch (button) {
        case QMessageBox::Cancel:
            return MsgAnswer::Cancel;
        case QMessageBox::Abort:
            return MsgAnswer::Abort;
        case QMessageBox::Retry:
            return MsgAnswer::Retry;
        case QMessageBox::Ignore:
            return MsgAnswer::Ignore;
        case QMessageBox::Yes:
            return MsgAnswer::Yes;
        case QMessageBox::No:
            return MsgAnswer::No;
        default:
            // Ok, and any result not listed above, counts as OK.
            return MsgAnswer::OK;
    }
}

// May be null when the application has no active window; the box then has no parent.
QWidget* owner() {
    return QApplication::activeWindow();
}

}  // namespace

std::unique_ptr<QMessageBox> MakeMessageBox(QMessageBox::Icon icon, const QString& title,
                                            const QString& text,
                                            QMessageBox::StandardButtons buttons, QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(icon, title, text, buttons, parent);
    // The box's own label would wrap a path after any hyphen of its names: it keeps the text (the
    // box's text, as the box tells it and copies it whole) but is hidden, and the text is shown
    // in its place by one whose lines break only where the text may.
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box->layout());
    // If the label or the grid layout is not found under these names, the box is returned as Qt
    // made it.
    const int at = grid && label ? grid->indexOf(label) : -1;
    if (at < 0) return box;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    label->hide();
    // The new text takes the label's grid cell and span, centred vertically beside the icon.
    grid->addWidget(new MessageText(text, box.get()), row, column, rows, columns, Qt::AlignVCenter);
    return box;
}

MsgAnswer QtDialogs::message(const QString& text, const QString& title, MsgIcon icon,
                             MsgButtons buttons) {
    const std::unique_ptr<QMessageBox> box =
        MakeMessageBox(toIcon(icon), title, text, toButtons(buttons), owner());
    return toAnswer(box->exec());
}

std::optional<QString> QtDialogs::openFileName(const QString& title, const QString& initialPath,
                                               const QString& filter) {
    const QString name = QFileDialog::getOpenFileName(owner(), title, initialPath, filter);
    if (name.isEmpty()) return std::nullopt;
    return name;
}

std::optional<QString> QtDialogs::saveFileName(const QString& title, const QString& initialPath,
                                               const QString& filter, int& filterIndex) {
    const QStringList filters = NameFilters(filter);
    // filterIndex counts from 1, so 2 selects filters[1]; an index outside the list gives an empty
    // string and the dialog's default filter.
    QString selected = filters.value(filterIndex - 1);
    const QString name = QFileDialog::getSaveFileName(owner(), title, initialPath,
                                                      filters.join(QStringLiteral(";;")), &selected,
                                                      QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty()) return std::nullopt;
    const qsizetype chosen = filters.indexOf(selected);
    // The chosen filter is written back counting from 1; if it is not one of the list, filterIndex
    // keeps its value.
    if (chosen >= 0) filterIndex = static_cast<int>(chosen) + 1;
    return name;
}

QAction* QtDialogs::popup(QMenu& menu, const QPoint& globalPos) {
    return menu.exec(globalPos);
}

std::optional<QFont> QtDialogs::chooseFont(const QFont& initial) {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, QApplication::activeWindow());
    // ok stays false when the user cancels the dialog.
    if (!ok) return std::nullopt;
    return font;
}

std::optional<int32_t> QtDialogs::chooseColor(int32_t initial) {
    const QColor colour =
        QColorDialog::getColor(rt::ColorFromRgbLong(initial), QApplication::activeWindow());
    // The picker gives an invalid colour when cancelled; otherwise the choice goes back as the
    // program's RGB long.
    if (!colour.isValid()) return std::nullopt;
    return rt::RgbLongFromColor(colour);
}

std::unique_ptr<QInputDialog> MakePasswordDialog(QWidget* parent, const QString& prompt,
                                                 const QString& title) {
    auto dialog = std::make_unique<QInputDialog>(parent);
    dialog->setWindowTitle(title);
    dialog->setLabelText(prompt);
    dialog->setTextEchoMode(QLineEdit::Password);
    dialog->setOkButtonText(LoadResText(TextOk));
    dialog->setCancelButtonText(LoadResText(TextCancel));
    return dialog;
}

std::optional<QString> QtDialogs::password(const QString& prompt, const QString& title) {
    const std::unique_ptr<QInputDialog> dialog =
        MakePasswordDialog(QApplication::activeWindow(), prompt, title);
    // Any result but Accepted, a closed window included, is nullopt; an accepted empty entry gives
    // an empty string.
    if (dialog->exec() != QDialog::Accepted) return std::nullopt;
    return dialog->textValue();
}

}  // namespace platform
