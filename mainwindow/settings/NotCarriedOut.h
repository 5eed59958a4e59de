#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "link/InstrumentTarget.h"
#include "platform/Dialogs.h"

namespace settings {

// A command of the Set page or the calibration view goes to the instrument whose settings the
// page shows, and only while that one is connected on the connection they were read on. When it
// is not, the user is told where they asked: a box names the command, the instrument it was
// meant for, what is connected instead and what to do; the status log keeps the same line in
// red. Nothing is sent; a command cut short part-way, or carried out whole before what was read
// after it came from an instrument not known to be its own, is told under a title that says so.
class NotCarriedOut {
  public:
    using StatusLine = std::function<void(const QString& text, int32_t color)>;

    NotCarriedOut(platform::Dialogs& dialogs, StatusLine statusLine, const int64_t& toldConnection)
        : dialogs_(dialogs), statusLine_(std::move(statusLine)), told_(toldConnection) {}

    // Whether `target` still holds for the command named by its caption's text id `command`;
    // when it does not, the user is told.
    bool reaches(comm::InstrumentTarget& target, int command) const;
    // Whether the link refused to send for `target` while the command ran (the instrument in the
    // cradle turned out to be another one, or none); when it did, the user is told.
    bool toldIfRefused(const comm::InstrumentTarget& target, int command) const;

  private:
    void tell(const comm::InstrumentTarget& target, int command) const;

    platform::Dialogs& dialogs_;
    StatusLine statusLine_;
    const int64_t& told_;
};

}  // namespace settings
