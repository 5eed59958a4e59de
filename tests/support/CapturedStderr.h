#pragma once

#include <unistd.h>

#include <QByteArray>
#include <QTemporaryFile>

namespace testsupport {

// What the standard error received while this object lived (the process's own descriptor, so
// that a line written there from any thread, or by a raw write, is caught).
class CapturedStderr {
  public:
    CapturedStderr() : saved_(::dup(STDERR_FILENO)) {
        file_.open();
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~CapturedStderr() {
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    QByteArray text() {
        file_.seek(0);
        return file_.readAll();
    }

  private:
    int saved_;
    QTemporaryFile file_;
};

}  // namespace testsupport
