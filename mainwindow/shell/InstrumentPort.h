#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "link/uclVyif.h"
#include "platform/Dialogs.h"
#include "platform/SerialPort.h"
#include "platform/UsbPortFinder.h"

namespace shell {

// The link's port: the adapter of the instrument's kind chosen at the start (IrCommNum), the
// port properties set for it, and the adapters looked up again while the instrument's port is
// away. A port that does not open is told with its cause in the user's words; that several
// adapters are plugged in is told once, until it changes.
class InstrumentPort {
  public:
    struct Events {
        // A line of the status log in `color`.
        std::function<void(const QString& text, int32_t color)> tell;
        // Whether an adapter is there may have changed: the port's lamp shows it.
        std::function<void()> showPort;
    };

    InstrumentPort(comm::uclVyif& link, platform::UsbPortFinder& finder, platform::Dialogs& dialogs,
                   platform::SerialPort& serial, Events events);

    // Finds the adapter (asking when several are plugged in), sets the link's port for it and
    // opens it; what kept it from opening is told.
    void open();
    // The port numbers of the adapters of the instrument's kind plugged in now.
    std::vector<int> locate();
    // The link's port set for the adapter at `port`.
    void select(int port);

  private:
    // The link's port properties for the adapter found (IrCommNum), or no serial link.
    void configure();

    comm::uclVyif& link_;
    platform::UsbPortFinder& finder_;
    platform::Dialogs& dialogs_;
    platform::SerialPort& serial_;
    Events events_;
    // Several adapters were plugged in at the last look-up (and told so).
    bool severalAdaptersTold_ = false;
};

}  // namespace shell
