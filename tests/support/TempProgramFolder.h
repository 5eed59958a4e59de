#pragma once

#include <QTemporaryDir>

#include "platform/AppPaths.h"

namespace testsupport {

// A fresh program folder for one test, removed afterwards: once the log writer has written
// what it was handed, so that no line of this test goes to a folder that is gone.
class TempProgramFolder {
  public:
    TempProgramFolder();
    ~TempProgramFolder();
    TempProgramFolder(const TempProgramFolder&) = delete;
    TempProgramFolder& operator=(const TempProgramFolder&) = delete;
    const platform::AppPaths& paths() const { return paths_; }
    QString path() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
    platform::AppPaths paths_;
};

}  // namespace testsupport
