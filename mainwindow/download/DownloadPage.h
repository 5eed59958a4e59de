#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include "mainwindow/common/Controls.h"
#include "mainwindow/common/StatusLog.h"
#include "mainwindow/common/StatusLogBox.h"
#include "mainwindow/download/RunFailureNotice.h"
#include "platform/gui/CommandButton.h"
#include "platform/gui/StatusLamp.h"

namespace download {

// The numbers of the page's buttons (cmdDown): their places in the control array, by which the
// layout and the captions know them, so each keeps its value.
namespace DownloadButton {
inline constexpr int Complete = 0;
inline constexpr int InstrumentInformation = 1;
inline constexpr int IntervalTrend = 2;
inline constexpr int AlarmTrend = 3;
inline constexpr int AlarmEvents = 4;
inline constexpr int TroubleEvents = 5;
inline constexpr int PowerEvents = 6;
inline constexpr int Clear = 7;
inline constexpr int PowerOff = 8;
inline constexpr int Initialize = 9;
inline constexpr int InstrumentGetAndSave = 10;
}  // namespace DownloadButton

// Whether a new connection makes the Download page's command `button` usable: the downloads of
// the whole instrument and of its information, and the power off (with "-R", the initialization
// and the recorded read too) need nothing of it read before. The others (each log alone, the
// erase) store or erase under the instrument's information, and are usable only while the window
// holds it read whole from the instrument connected.
bool IsConnectionCommand(int button);

// The Download page (fraMenu(0)): the status lamps, the status log with the notice of a failed
// automatic run above it, the instrument's identity, the automatic mode and the download
// commands.
class DownloadPage {
  public:
    DownloadPage(QWidget* page, mainwindow::ControlFactory& factory);
    // The status log in rtbLog.
    StatusLog statusLog() const { return StatusLog(rtbLog); }

    mainwindow::ControlArray<QGroupBox> fraDown;  // 0 status, 1 automatic mode, 2 commands,
                                                  // 3 instrument
    mainwindow::ControlArray<platform::StatusLamp> shpStatus;
    // 0 "Serial Port", 1 "Connect", 8 and 9 the labels of lamps 2 and 3; 2 and 4 the captions
    // of the serial number and user ID, 5 and 7 their values; 11 the caption of the record
    // file suffix; 3, 6 and 10 are not used.
    mainwindow::ControlArray<QLabel> lblStatus;
    QLabel* lblTitle0;
    QTextEdit* rtbLog;
    // Above the log while an automatic run's failure has not been dismissed.
    RunFailureNotice* lblRunFailed;
    mainwindow::ControlArray<QCheckBox> chkAutoLoad;
    mainwindow::ControlArray<platform::CommandButton> cmdDown;
    QFrame* fraDown3Ceneter;
    // Shown with "-R": the suffix of the settings record file.
    QFrame* picOptionToZevra;
    QLineEdit* txtSuffix;
};

}  // namespace download
