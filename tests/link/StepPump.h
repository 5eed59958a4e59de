#pragma once

#include <functional>

#include "platform/EventPump.h"
#include "runtime/RuntimeError.h"

namespace testsupport {

// A pump whose every pass is one step of the test (a tick, an answer, a cancel), for the link's
// objects driven alone: a wait that never ends fails the test instead of hanging it.
class StepPump : public platform::EventPump {
  public:
    void waitWhile(const std::function<bool()>& busy) override {
        while (busy()) {
            if (++passes > 10000)
                throw rt::RuntimeError(rt::ErrInvalidCall, QStringLiteral("The wait did not end"));
            step();
        }
    }
    std::function<void()> step = [] {};
    int passes = 0;
};

}  // namespace testsupport
