#pragma once

#include <QString>
#include <utility>
#include <vector>

namespace testsupport {

// Every line speed this test program sets on a device with tcsetattr, the serial port
// library's included: a test program that links it defines tcsetattr and passes each call on to
// the system's. A device is named by the path /proc/self/fd gives for it.
class LineSpeeds {
  public:
    // Records from now on until the recorder is gone.
    LineSpeeds();
    ~LineSpeeds();
    LineSpeeds(const LineSpeeds&) = delete;
    LineSpeeds& operator=(const LineSpeeds&) = delete;

    // The speeds set on `path`, in bits per second, in order.
    std::vector<int> setOn(const QString& path) const;
};

// The speed a terminal is set to now, in bits per second (-1 for one the tests do not use); a
// pseudo-terminal's master answers for the device at its other end.
int SpeedOf(int descriptor);
// Sets it, as a program that used the device before would have left it.
bool SetSpeed(int descriptor, int bitsPerSecond);

}  // namespace testsupport
