#pragma once

#include <QString>

namespace platform {

// Tells whether another instance of the program runs, by a lock file in the program folder: the
// lock the system keeps on the open file while its holder runs. A lock file left behind by a
// program that died holds no lock, and is taken over.
class SingleInstance {
  public:
    explicit SingleInstance(const QString& lockPath);
    // The lock goes with the file's descriptor; the file stays for the next start.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock, false when another running instance does.
    // Raises rt::RuntimeError (error 75) naming the folder and the system's reason when no
    // lock can be made there at all.
    bool acquire();

  private:
    QString lockPath_;
    int fd_ = -1;
};

}  // namespace platform
