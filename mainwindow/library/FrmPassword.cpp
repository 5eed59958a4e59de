/*
 * The settings password dialog. LayOutPassword places a label, a masked field and OK and Cancel
 * buttons in one column, and FrmPassword builds its fixed-size dialog from those places. OK
 * accepts only an exact match with core::SettingsPassword; Cancel rejects. AskSettingsPassword
 * runs the dialog modally and tells whether it was accepted.
 */
#include "mainwindow/library/FrmPassword.h"

#include "core/ModMain.h"
#include "platform/gui/Fonts.h"

namespace library {

namespace {

enum Text : int {
    TextTitle = 7001,
    TextPrompt = 7002,
    TextOK = 7003,
    TextCancel = 7004,
    TextWrong = 7100,
    TextWrongTitle = 7101,
};

}  // namespace

// Each part is placed below the one before it. The label ends at 180+315=495, the field starts at
// 615 and ends at 960, and the buttons start at 960+240=1200. That gives a height of
// 1200+375+180=1755.
PasswordLayout LayOutPassword() {
    PasswordLayout l;
    l.width = 4800;
    l.label = {180, 180, l.width - 360, 315};
    l.field = {180, l.label.bottom() + 120, l.width - 360, 345};
    constexpr double buttonWidth = 1215, buttonHeight = 375;
    const double top = l.field.bottom() + 240;
    l.cancel = {l.width - 180 - buttonWidth, top, buttonWidth, buttonHeight};
    // OK is placed from Cancel's left edge, at 3405-120-1215=2070, so Cancel must be placed first.
    l.ok = {l.cancel.left - 120 - buttonWidth, top, buttonWidth, buttonHeight};
    l.height = top + buttonHeight + 180;
    return l;
}

FrmPassword::FrmPassword(platform::Dialogs& dialogs, QWidget* parent)
    : QDialog(parent), dialogs_(dialogs) {
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(platform::LoadResText(TextTitle));
    setModal(true);
    setFont(platform::DisplayFont(core::SettingsFont.name, core::SettingsFont.size,
                                  core::SettingsFont.bold));
    lblPassword = new QLabel(platform::LoadResText(TextPrompt), this);
    txtPassword = new QLineEdit(this);
    txtPassword->setEchoMode(QLineEdit::Password);
    cmdOK = new QPushButton(platform::LoadResText(TextOK), this);
    // As the default button, OK is the one that Enter presses.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(platform::LoadResText(TextCancel), this);
    const PasswordLayout l = LayOutPassword();
    platform::placeWidget(lblPassword, l.label);
    platform::placeWidget(txtPassword, l.field);
    platform::placeWidget(cmdOK, l.ok);
    platform::placeWidget(cmdCancel, l.cancel);
    setFixedSize(platform::toPixels({0, 0, l.width, l.height}).size());
    connect(cmdOK, &QPushButton::clicked, this, &FrmPassword::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmPassword::cmdOK_Click() {
    // Compared exactly: the settings password is case-sensitive.
    if (txtPassword->text() == core::SettingsPassword) {
        accept();
        return;
    }
    dialogs_.message(platform::LoadResText(TextWrong), platform::LoadResText(TextWrongTitle),
                     platform::MsgIcon::Exclamation);
    // On a wrong password the dialog stays open, with the field emptied and focused for another
    // try.
    txtPassword->clear();
    txtPassword->setFocus();
}

bool AskSettingsPassword(platform::Dialogs& dialogs, QWidget* parent) {
    FrmPassword dialog(dialogs, parent);
    // This blocks until the dialog closes, and gives true only after an exact match.
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace library
