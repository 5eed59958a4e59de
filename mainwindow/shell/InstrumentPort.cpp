#include "core/ModMain.h"
#include "mainwindow/shell/FrmMain.h"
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

void FrmMain::configureInstrumentPort() {
    if (core::IrCommNum != 0) {
        uclVY5103.setSerialComm(true);
        uclVY5103.setCommPort(core::IrCommNum);
        uclVY5103.setRTSEnable(true);
        uclVY5103.setDTREnable(true);
        uclVY5103.setHandshaking(2);
        uclVY5103.setSettings(core::CommSettings);
    } else {
        uclVY5103.setSerialComm(false);
    }
}

std::vector<int> FrmMain::LocateInstrumentPort() {
    // Asked again at every look-up while the adapter is away: no message box here, the status
    // log tells the user.
    const std::vector<int> ports =
        core::AdapterPortNumbers(services_.finder.find(core::AdapterHardwareId));
    if (ports.size() > 1 && !severalAdaptersTold_)
        AppendStatusLog(platform::LoadResText(TextSeveralAdapters), download::ColorStatusProgress);
    severalAdaptersTold_ = ports.size() > 1;
    return ports;
}

void FrmMain::SelectInstrumentPort(int port) {
    core::IrCommNum = static_cast<int16_t>(port);
    configureInstrumentPort();
}

void FrmMain::OpenInstrumentPort() {
    core::FindAdapterPort(core::AdapterHardwareId, services_.finder, services_.dialogs);
    configureInstrumentPort();
    // With one adapter its port is opened and tried; with none or several the link looks for
    // the adapter on which the instrument answers, opening nothing else.
    uclVY5103.setPortOpen(true);

    // The link says nothing of a port that would not open; the user is told here, so that it
    // does not look like an instrument not yet attached.
    if (!uclVY5103.PortOpen()) {
        if (uclVY5103.LastOpenError().isEmpty()) {
            AppendStatusLog(platform::LoadResText(TextNoAdapter), download::ColorStatusFailed);
        } else {
            // The cause in the user's words; the system's own are in the serial log. A port
            // this user may not open is a matter of the user's groups, told on a line of its
            // own; any other is the adapter's, which the link goes on looking for.
            const bool denied = services_.serial.lastOpenDenied();
            AppendStatusLog(
                platform::LoadResText(denied ? TextPortRefusedToUser : TextPortCannotOpen,
                                      {services_.serial.deviceName(),
                                       platform::CauseText(services_.serial.lastOpenCause())}),
                download::ColorStatusFailed);
            if (denied)
                AppendStatusLog(platform::LoadResText(TextDevicePermission),
                                download::ColorStatusFailed);
        }
    }
    lightPortLamp();
}

}  // namespace shell
