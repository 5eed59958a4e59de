/*
 * Builds the Download page's controls through the control factory by name and index, placing each
 * in its frame, and decides which download commands a new connection makes usable. The frames are
 * made first, because every lamp, box, button and label is made inside one of them.
 */
#include "mainwindow/download/DownloadPage.h"

#include "core/ModMain.h"

namespace download {

bool IsConnectionCommand(int button) {
    switch (button) {
        case DownloadButton::Complete:
        case DownloadButton::InstrumentInformation:
        case DownloadButton::PowerOff:
            return true;
        case DownloadButton::Initialize:
        case DownloadButton::InstrumentGetAndSave:
            // With core::SwitchR false these two wait, like the log downloads, for the
            // instrument's information to be read whole.
            return core::SwitchR;
        // Any other number, including one outside the DownloadButton range, counts as needing the
        // information first.
        default:
            return false;
    }
}

DownloadPage::DownloadPage(QWidget* page, mainwindow::ControlFactory& factory) {
    // Made before everything else: the lamps, automatic boxes and buttons are children of
    // fraDown[0], [1] and [2].
    fraDown.make(factory, page, QStringLiteral("fraDown"), 4);
    for (int i = 0; i < 4; ++i)
        shpStatus.add(
            factory.make<platform::StatusLamp>(fraDown[0], QStringLiteral("shpStatus"), i));
    lblTitle0 = factory.make<QLabel>(page, QStringLiteral("lblTitle"), 0);
    rtbLog = factory.make<StatusLogBox>(page, QStringLiteral("rtbLog"));
    rtbLog->setReadOnly(true);
    rtbLog->setLineWrapMode(QTextEdit::WidgetWidth);
    lblRunFailed = factory.make<RunFailureNotice>(page, QStringLiteral("lblRunFailed"));
    chkAutoLoad.make(factory, fraDown[1], QStringLiteral("chkAutoLoad"), 2);
    // Eleven buttons, one per DownloadButton number from 0 (Complete) to 10
    // (InstrumentGetAndSave).
    cmdDown.make(factory, fraDown[2], QStringLiteral("cmdDown"), 11);
    fraDown3Ceneter = factory.make<QFrame>(fraDown[3], QStringLiteral("fraDown3Ceneter"));
    picOptionToZevra = factory.make<QFrame>(fraDown[3], QStringLiteral("picOptionToZevra"));

    // The labels by their containers: the lamp labels in the status frame, the identity in the
    // centred frame, the suffix caption beside its text box.
    for (int i = 0; i < 12; ++i) {
        QWidget* container = fraDown3Ceneter;
        if (i == 0 || i == 1 || i == 8 || i == 9) container = fraDown[0];
        if (i == 11) container = picOptionToZevra;
        lblStatus.add(factory.make<QLabel>(container, QStringLiteral("lblStatus"), i));
    }
    for (int i : {3, 6, 10})
        lblStatus[i]->hide();
    for (int i : {5, 7}) {
        lblStatus[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        lblStatus[i]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    txtSuffix = factory.make<QLineEdit>(picOptionToZevra, QStringLiteral("txtSuffix"));
}

}  // namespace download
