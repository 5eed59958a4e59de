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

// State shared by the tcsetattr override and LineSpeeds. The mutex guards both fields, because
// calls may come from any thread that sets a terminal.
struct Recorder {
    std::mutex lock;
    bool on = false;
    std::vector<std::pair<std::string, int>> speeds;
};

// A function-local static is made on first use, so it exists before the first tcsetattr call,
// whenever that comes.
Recorder& recorder() {
    static Recorder r;
    return r;
}

// The speeds the tests use, as the system names them.
const std::pair<speed_t, int> Speeds[] = {
    {B0, 0},           {B1200, 1200},     {B2400, 2400},     {B4800, 4800},
    {B9600, 9600},     {B19200, 19200},   {B38400, 38400},   {B57600, 57600},
    {B115200, 115200}, {B230400, 230400}, {B460800, 460800}, {B921600, 921600},
};

// Looks the code up in Speeds. A code not listed there, such as B50, gives -1.
int bitsPerSecond(speed_t speed) {
    for (const auto& [code, bits] : Speeds)
        if (code == speed) return bits;
    return -1;
}

}  // namespace

extern "C" int tcsetattr(int fd, int actions, const struct termios* settings) {
    // RTLD_NEXT finds the next tcsetattr after this one, which is the system's. It is looked up
    // once, on the first call.
    static const auto system = reinterpret_cast<SetAttributes>(dlsym(RTLD_NEXT, "tcsetattr"));
    Recorder& r = recorder();
    {
        const std::lock_guard<std::mutex> held(r.lock);
        // The output speed is recorded only while a LineSpeeds lives and settings is not null. The
        // call is passed on either way.
        if (r.on && settings)
            r.speeds.emplace_back(testsupport::PathOfDescriptor(fd),
                                  bitsPerSecond(cfgetospeed(settings)));
    }
    return system(fd, actions, settings);
}

namespace testsupport {

// Clears what was recorded before, so setOn() sees only calls made since this object was made.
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
    // Paths are compared as bytes in the file system's encoding, the form the recorded device
    // names take.
    const std::string wanted = QFile::encodeName(path).toStdString();
    for (const auto& [device, speed] : r.speeds)
        if (device == wanted) out.push_back(speed);
    return out;
}

int SpeedOf(int descriptor) {
    struct termios settings {};
    if (tcgetattr(descriptor, &settings) != 0) return -1;
    return bitsPerSecond(cfgetospeed(&settings));
}

bool SetSpeed(int descriptor, int bitsPerSecond) {
    struct termios settings {};
    if (tcgetattr(descriptor, &settings) != 0) return false;
    // Only speeds in Speeds are set. For example, 9600 sets B9600 both ways through the override,
    // so a live LineSpeeds records it. Any other number returns false and sets nothing.
    for (const auto& [code, bits] : Speeds)
        if (bits == bitsPerSecond)
            return cfsetispeed(&settings, code) == 0 && cfsetospeed(&settings, code) == 0 &&
                   tcsetattr(descriptor, TCSANOW, &settings) == 0;
    return false;
}

}  // namespace testsupport
