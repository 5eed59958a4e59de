#pragma once

// What the tests of the automatic mode share: the lines a run tells, and a window in automatic
// mode that ticks until a run has ended.

#include <gtest/gtest.h>

#include <QString>
#include <cstdint>
#include <utility>

#include "core/ModMain.h"
#include "mainwindow/common/StatusLog.h"
#include "platform/Dialogs.h"
#include "tests/support/FakeQM73.h"
#include "tests/support/InstrumentWindow.h"

namespace automatictest {

// What the tests of the automatic mode name without their namespaces.
using download::ColorStatusConnected;
using download::ColorStatusDone;
using download::ColorStatusFailed;
using download::ColorStatusProgress;
using download::ColorStatusStart;
using platform::MsgAnswer;
using testsupport::FakeQM73;
using testsupport::Fault;
using testsupport::inOrder;
using testsupport::InstrumentWindow;
using testsupport::joined;
using testsupport::Lines;
using testsupport::ownLines;
using testsupport::serialLines;

inline const QString Connected = "QM-73...Connection Successful.";
inline const QString AutoStart = "QM-73 Start Automatic Download.";
inline const QString AutoComplete = "QM-73 Automatic Download Complete.";
inline const QString AutoFailed = "QM-73 Automatic Download Failed.";
inline const QString RemovalComplete = "QM-73 Data Removal Complete.";
inline const QString PowerOffComplete = "QM-73 Auto Power OFF Complete.";
inline const QString SerialStart = "---Start Automatic Download---. Date = <date>";
inline const QString SerialComplete = "---Automatic Mode Camplate Finished---. Date = <date>";
inline const QString SerialFailed = "---Automatic Mode Failed Finished---. Date = <date>";
inline const QString SerialRemoved = "--- Data Remove Finished---.";

inline const int32_t Green = ColorStatusProgress;
inline const int32_t Red = ColorStatusFailed;

inline Lines stored(const char* kind) {
    const QString k = QString::fromLatin1(kind);
    return {{"QM-73 " + k + " Download.", Green},
            {k + " Update Database.", Green},
            {"QM-73 " + k + " Download Complete.", Green}};
}

inline const Lines InstrumentRead = {{"QM-73 Instrument Information Download.", Green},
                                     {"QM-73 Instrument Information Download Complete.", Green}};

// A window in automatic mode, switched on by its boxes as the user does it.
struct AutomaticWindow : InstrumentWindow {
    explicit AutomaticWindow(bool removal, FakeQM73 contents = FakeQM73::Typical(),
                             bool switchR = false)
        : InstrumentWindow(std::move(contents),
                           [switchR](testsupport::WindowRig&) { core::SwitchR = switchR; }) {
        rig.dialogs.answers = {MsgAnswer::Yes, MsgAnswer::Yes};
        window->downloadPage->chkAutoLoad[0]->click();
        if (removal) window->downloadPage->chkAutoLoad[1]->click();
        rig.dialogs.messages.clear();
    }
    // Ticks until an automatic run has ended (its result line is written).
    bool runOnce(int limit = 200) {
        const auto ended = [this] {
            const QStringList texts = statusTexts(from_);
            return texts.contains(AutoComplete) || texts.contains(AutoFailed);
        };
        for (int i = 0; i < limit && !ended(); ++i)
            tick();
        return ended();
    }
    // Where the status lines of the next run start.
    void mark() { from_ = statusLines().size(); }
    size_t from_ = 0;
};

}  // namespace automatictest
