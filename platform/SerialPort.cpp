/*
 * Each line-property setter stores its value and then calls changed(), so a derived port applies
 * it to its device; the settings text is checked first.
 */
#include "platform/SerialPort.h"

#include "platform/UsbPortFinder.h"
#include "runtime/RuntimeError.h"

namespace platform {

QString SerialPort::deviceName() const {
    return deviceOfPortNumber(commPort());
}

void LinePort::setSettings(const QString& settings) {
    // A rejected text raises before anything is stored, so the previous settings stay in force.
    if (!acceptsSettings(settings))
        throw rt::RuntimeError(380, QStringLiteral("Invalid port settings: ") + settings);
    settings_ = settings;
    changed();
}

void LinePort::setDtrEnable(bool on) {
    dtr_ = on;
    changed();
}

void LinePort::setRtsEnable(bool on) {
    rts_ = on;
    changed();
}

void LinePort::setHandshaking(int mode) {
    handshaking_ = mode;
    changed();
}

}  // namespace platform
