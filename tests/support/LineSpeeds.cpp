// The test program's own tcsetattr: the speed each call sets is recorded, then the call is
// passed on to the system's.
#include "tests/support/LineSpeeds.h"

#include <dlfcn.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <mutex>
#include <string>

#include "tests/support/DescriptorPath.h"

namespace {

using SetAttributes = int (*)(int, int, const struct termios*);

struct Recorder {
    std::mutex lock;
    bool on = false;
    std::vector<std::pair<std::string, int>> speeds;
};

Recorder& recorder() {
    static Recorder r;
    return r;
}

int bitsPerSecond(speed_t speed) {
    switch (speed) {
        case B0:
            return 0;
        case B1200:
            return 1200;
        case B2400:
            return 2400;
        case B4800:
            return 4800;
        case B9600:
            return 9600;
        case B19200:
            return 19200;
        case B38400:
            return 38400;
        case B57600:
            return 57600;
        case B115200:
            return 115200;
        case B230400:
            return 230400;
        case B460800:
            return 460800;
        case B921600:
            return 921600;
        default:
            return -1;
    }
}

}  // namespace

extern "C" int tcsetattr(int fd, int actions, const struct termios* settings) {
    static const auto system = reinterpret_cast<SetAttributes>(dlsym(RTLD_NEXT, "tcsetattr"));
    Recorder& r = recorder();
    {
        const std::lock_guard<std::mutex> held(r.lock);
        if (r.on && settings)
            r.speeds.emplace_back(testsupport::PathOfDescriptor(fd),
                                  bitsPerSecond(cfgetospeed(settings)));
    }
    return system(fd, actions, settings);
}

namespace testsupport {

LineSpeeds::LineSpeeds() {
    Recorder& r = recorder();
    const std::lock_guard<std::mutex> held(r.lock);
    r.speeds.clear();
    r.on = true;
}

LineSpeeds::~LineSpeeds() {
    Recorder& r = recorder();
    const std::lock_guard<std::mutex> held(r.lock);
    r.on = false;
    r.speeds.clear();
}

std::vector<int> LineSpeeds::setOn(const QString& path) const {
    Recorder& r = recorder();
    const std::lock_guard<std::mutex> held(r.lock);
    std::vector<int> out;
    const std::string wanted = QFile::encodeName(path).toStdString();
    for (const auto& [device, speed] : r.speeds)
        if (device == wanted) out.push_back(speed);
    return out;
}

}  // namespace testsupport
