// The link's port for the instrument's adapter, and what is told of a port that does not open:
// the link itself says nothing of it, so that it would look like an instrument not attached.
#include "mainwindow/shell/InstrumentPort.h"

#include "core/ModMain.h"
#include "mainwindow/common/StatusLog.h"
#include "platform/Causes.h"

namespace shell {

namespace {

enum PortText : int {
    TextSeveralAdapters = 5489,
    TextPortCannotOpen = 5491,
    TextPortRefusedToUser = 5919,
    TextNoAdapter = 5492,
    TextDevicePermission = 5493,
};

}  // namespace

InstrumentPort::InstrumentPort(comm::uclVyif& link, platform::UsbPortFinder& finder,
                               platform::Dialogs& dialogs, platform::SerialPort& serial,
                               Events events)
    : link_(link),
      finder_(finder),
      dialogs_(dialogs),
      serial_(serial),
      events_(std::move(events)) {}

void InstrumentPort::configure() {
    if (core::IrCommNum != 0) {
        link_.setSerialComm(true);
        link_.setCommPort(core::IrCommNum);
        link_.setRTSEnable(true);
        link_.setDTREnable(true);
        link_.setHandshaking(2);
        link_.setSettings(core::CommSettings);
    } else {
        link_.setSerialComm(false);
    }
}

std::vector<int> InstrumentPort::locate() {
    // Asked again at every look-up while the adapter is away: no message box here, the status
    // log tells the user.
    const std::vector<int> ports = core::AdapterPortNumbers(finder_.find(core::AdapterHardwareId));
    if (ports.size() > 1 && !severalAdaptersTold_)
        events_.tell(platform::LoadResText(TextSeveralAdapters), download::ColorStatusProgress);
    severalAdaptersTold_ = ports.size() > 1;
    return ports;
}

void InstrumentPort::select(int port) {
    core::IrCommNum = static_cast<int16_t>(port);
    configure();
}

void InstrumentPort::open() {
    core::FindAdapterPort(core::AdapterHardwareId, finder_, dialogs_);
    configure();
    // With one adapter its port is opened and tried; with none or several the link looks for
    // the adapter on which the instrument answers, opening nothing else.
    link_.setPortOpen(true);

    // The link says nothing of a port that would not open; the user is told here, so that it
    // does not look like an instrument not yet attached.
    if (!link_.PortOpen()) {
        if (link_.LastOpenError().isEmpty()) {
            events_.tell(platform::LoadResText(TextNoAdapter), download::ColorStatusFailed);
        } else {
            // The cause in the user's words; the system's own are in the serial log. A port
            // this user may not open is a matter of the user's groups, told on a line of its
            // own; any other is the adapter's, which the link goes on looking for.
            const bool denied = serial_.lastOpenDenied();
            events_.tell(platform::LoadResText(
                             denied ? TextPortRefusedToUser : TextPortCannotOpen,
                             {serial_.deviceName(), platform::CauseText(serial_.lastOpenCause())}),
                         download::ColorStatusFailed);
            if (denied)
                events_.tell(platform::LoadResText(TextDevicePermission),
                             download::ColorStatusFailed);
        }
    }
    events_.showPort();
}

}  // namespace shell
