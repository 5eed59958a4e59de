#pragma once

#include <QGroupBox>
#include <array>

#include "link/InstrumentTarget.h"
#include "link/uclVyif.h"
#include "mainwindow/common/Controls.h"
#include "mainwindow/common/FrmUpload.h"
#include "mainwindow/common/WindowLogs.h"
#include "mainwindow/common/WindowState.h"
#include "mainwindow/settings/InstrumentSettings.h"
#include "mainwindow/settings/NotCarriedOut.h"
#include "platform/Dialogs.h"
#include "platform/gui/CommandButton.h"

namespace settings {

// What the calibration view needs of the rest of the window.
class CalibrationHost {
  public:
    virtual ~CalibrationHost() = default;
    virtual void AppendStatusLog(const QString& text, int32_t color) = 0;
    virtual void Form_Resize() = 0;
};

struct CalibrationWiring {
    SetPage& page;
    mainwindow::ControlArray<platform::CommandButton>& cmdInst;  // the left menu
    mainwindow::WindowFields& fields;
    mainwindow::BusyCounter& busy;
    comm::uclVyif& link;
    download::WindowLogs& logs;
    download::FrmUpload& progress;
    const std::array<float, 6>& liveReadings;
    platform::Dialogs& dialogs;
    InstrumentSettings& settings;
    CalibrationHost& host;
};

// The Set page's calibration view: zero and span adjustments of the connected instrument with
// its live reading shown.
class CalibrationView {
  public:
    explicit CalibrationView(CalibrationWiring wiring);

    // The gases a span adjusts (0 to 5).
    std::array<bool, 6> SpanSelect{};
    // True while a zero or span adjustment runs.
    bool CalibrationBusy = false;

    // The Set page's "Calibration": the view opens and the live readings start.
    void Open();
    // 0 zero, 1 span, 2 close.
    void cmdCal_Click(int index);
    // The span argument: the selected gases' flags, then each gas's span value in counts.
    QString SpanArgument() const;

  private:
    // The instrument the adjustments are meant for: the one whose settings the page shows.
    comm::InstrumentIdentity meant() const;
    void zero();
    void span();
    void close();
    // The instrument's latest calibration and history read back after a span, each stored only
    // when the instrument meant answers the question after it.
    void readBack(core::clsInstrument& inst);
    // The per-gas outcome of a completed adjustment: a line for each gas adjusted, and
    // whether any of them failed.
    struct Outcome {
        QString text;
        bool failed = false;
    };
    Outcome results(bool span) const;
    // Shows the outcome in a box: a warning with the next step when a gas failed.
    void tell(const Outcome& outcome);
    // Buttons off, the activity, the progress window with the activity's text, the poll
    // stopped.
    void beginRun(int32_t activity);
    // Buttons, poll, activity, progress window and busy guard as they were, however a run
    // ends.
    void endRun();

    CalibrationWiring w_;
    // Tells a refused adjustment where the user asked.
    NotCarriedOut notCarriedOut_;
};

}  // namespace settings
