#pragma once

// What the tests of the Download page's commands share: the kinds of log download as the page
// offers them, with the lines each tells; the lines of the complete download; a window whose
// instrument information has been read.

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "mainwindow/common/StatusLog.h"
#include "platform/Dialogs.h"
#include "tests/support/FakeQM73.h"
#include "tests/support/InstrumentWindow.h"

namespace downloadtest {

// What the tests of the commands name without their namespaces.
using download::ColorStatusConnected;
using download::ColorStatusFailed;
using download::ColorStatusNoData;
using download::ColorStatusProgress;
using platform::MsgAnswer;
using testsupport::FakeQM73;
using testsupport::Fault;
using testsupport::inOrder;
using testsupport::InstrumentWindow;
using testsupport::joined;
using testsupport::Lines;
using testsupport::ownLines;
using testsupport::serialLines;

inline int logHeads(InstrumentWindow& w, int types) {
    return w.db().query("Select SeqNo From Log_Head Where Types=?", {types}).rowCount();
}

inline const int32_t Green = ColorStatusProgress;
inline const int32_t Red = ColorStatusFailed;

// One kind of log download as the Download page offers it.
struct Kind {
    const char* name;
    int button;
    QString start, update, complete, failed, noData;
    QString serialStart, serialFinished, serialFailLine, serialFailed, serialNoResponse;
    int types;          // its Log_Head type
    const char* table;  // its detail rows, if any
    int rows;           // the detail rows of the typical instrument
    QString request;    // the transfer's request
    void (*empty)(FakeQM73&);
};

inline const std::vector<Kind>& kinds() {
    static const std::vector<Kind> all = {
        {"interval trend", 2, "QM-73 Interval Trend Download.", "Interval Trend Update Database.",
         "QM-73 Interval Trend Download Complete.", "QM-73 Interval Trend Download Failed.",
         "QM-73 Interval Trend No Data.",
         "---Interval Trend Download Start Sequence---. Date = <date>",
         "---Interval Trend Download Finished---. Date = <date>[Time = <time>]",
         "---Interval Trend Download Fail Line---",
         "---Interval Trend Download Failed---. Date = <date>[Time = <time>]",
         "---Interval Trend Download Failed. QM-73 No response---. Date = <date>", 1,
         "Interval_Event", 4, "DR,R,", [](FakeQM73& f) { f.intervals.clear(); }},
        {"alarm trend", 3, "QM-73 Alarm Trend Download.", "Alarm Trend Update Database.",
         "QM-73 Alarm Trend Download Complete.", "QM-73 Alarm Trend Download Failed.",
         "QM-73 Alarm Trend No Data.", "---Alarm Trend Download Started---. Date = <date>",
         "---Alarm Trend Download Finished---. Date = <date>[Time = <time>]",
         "---Alarm Trend Download Fail Line---",
         "---Alarm Trend Download Failed---. Date = <date>[Time = <time>]",
         "---Alarm Trend Download Failed. QM-73 No response---. Date = <date>", 2, nullptr, 0,
         "DJ,R,", [](FakeQM73& f) { f.alarms.clear(); }},
        {"alarm events", 4, "QM-73 Alarm Events Download.", "Alarm Events Update Database.",
         "QM-73 Alarm Events Download Complete.", "QM-73 Alarm Events Download Failed.",
         "QM-73 Alarm Events No Data.", "---Alarm Events Download Start Sequence---. Date = <date>",
         "---Alarm Events Download Finished---. Date = <date>[Time = <time>]",
         "---Alarm Events Download Fail Line---",
         "---Alarm Events Download Failed---. Date = <date>[Time = <time>]",
         "---Alarm Events Download Failed. QM-73 No response---. Date = <date>", 5, "Alarm_Event",
         2, "VE,R,", [](FakeQM73& f) { f.alarmEvents.clear(); }},
        {"trouble events", 5, "QM-73 Trouble Events Download.", "Trouble Events Update Database.",
         "QM-73 Trouble Events Download Complete.", "QM-73 Trouble Events Download Failed.",
         "QM-73 Trouble Events No Data.",
         "---Trouble Events Download Start Sequence---. Date = <date>",
         "---Trouble Events Download Finished---. Date = <date>[Time = <time>]",
         "---Trouble Events Download Fail Line---",
         "---Trouble Events Download Failed---. Date = <date>[Time = <time>]",
         "---Trouble Events Download Failed. QM-73 No response---. Date = <date>", 6,
         "Trouble_Event", 1, "TV,R,", [](FakeQM73& f) { f.troubleEvents.clear(); }},
        {"power events", 6, "QM-73 Power Events Download.", "Power Events Update Database.",
         "QM-73 Power Events Download Complete.", "QM-73 Power Events Download Failed.",
         "QM-73 Power Events No Data.", "---Power Events Download Start Sequence---. Date = <date>",
         "---Power Events Download Finished---. Date = <date>[Time = <time>]",
         "---Power Events Download Fail Line---",
         "---Power Events Download Failed---. Date = <date>[Time = <time>]",
         "---Power Events Download Failed. QM-73 No response---. Date = <date>", 7, "Power_Event",
         2, "DO,R,", [](FakeQM73& f) { f.powerEvents.clear(); }},
    };
    return all;
}

inline const QString NoResponse = "QM-73 No Response. Check Port,Cable And Power.";
// The reason of a failure after the instrument answered, but never readably.
inline const QString Unreadable =
    "Reason: the instrument's answers could not be read. Check the adapter and the cable, then "
    "download again.";

// A connected window whose instrument information has been read, so every button is enabled.
struct ReadWindow : InstrumentWindow {
    explicit ReadWindow(FakeQM73 contents = FakeQM73::Typical())
        : InstrumentWindow(std::move(contents)) {
        EXPECT_TRUE(connect());
        click(1);
    }
};

inline const QString InstrumentStart = "QM-73 Instrument Information Download.";
inline const QString InstrumentComplete = "QM-73 Instrument Information Download Complete.";
inline const QString InstrumentFailed = "QM-73 Instrument Information Download Failed.";
inline const QString Canceled = "Cominucation Canceled.";
inline const QString AllStart = "--- All download sequence start. Date =<date> ---";
inline const QString AllFinished = "--- All download sequence Finished. Date =<date> ---";
inline const QString ClockWarning =
    "A date doesn't correspond to the host. Confirm a host and the date of the machine.";

// The line that ends a Complete Download of `parts` parts: every part stored; the run stopped at
// a failed part after `stored` were; the run cancelled after `stored` were.
inline std::pair<QString, int32_t> allStoredEnd(int parts) {
    return {QStringLiteral("\"Complete Download\" finished: all %1 parts were stored.").arg(parts),
            download::ColorStatusDone};
}
inline std::pair<QString, int32_t> stoppedEnd(int parts, int stored) {
    return {QStringLiteral("\"Complete Download\" stopped at a failed part: of its %1 parts, %2 "
                           "stored, 1 failed, %3 not downloaded.")
                .arg(parts)
                .arg(stored)
                .arg(parts - stored - 1),
            ColorStatusFailed};
}
inline std::pair<QString, int32_t> canceledEnd(int parts, int stored) {
    return {QStringLiteral("\"Complete Download\" was canceled: of its %1 parts, %2 stored, %3 not "
                           "downloaded.")
                .arg(parts)
                .arg(stored)
                .arg(parts - stored),
            ColorStatusFailed};
}

// The lines of a log download that went through.
inline Lines stored(const Kind& k) {
    return {{k.start, Green}, {k.update, Green}, {k.complete, Green}};
}

inline std::vector<bool> allButtons(bool on) {
    return std::vector<bool>(11, on);
}

// The buttons a new connection enables, with and without "-R".
inline std::vector<bool> connectedButtons(bool switchR) {
    std::vector<bool> on = allButtons(false);
    for (int i : {0, 1, 8})
        on[i] = true;
    if (switchR) on[9] = on[10] = true;
    return on;
}

}  // namespace downloadtest
