#pragma once

#include <QString>
#include <utility>

#include "runtime/RuntimeError.h"

namespace platform {

// Tells whether another instance of the program runs, by a lock file in the program folder: the
// lock the system keeps on the open file while its holder runs. A lock file left behind by a
// program that died holds no lock, and is taken over. A lock file that cannot be made at all is
// no other running copy, but without it a second one cannot be kept out: the user is told the
// lock file, its cause in the user's words and what makes the next start take it.
class SingleInstance {
  public:
    explicit SingleInstance(const QString& lockPath);
    // The lock goes with the file's descriptor; the file stays for the next start.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock, false when another running instance does.
    // Raises LockFileError when no lock file can be made there at all.
    bool acquire();

  private:
    QString lockPath_;
    int fd_ = -1;
};

// No lock file could be made (error 75): its description is what the user reads, in the
// user's language; the system's own words of it are kept for the serial log.
class LockFileError : public rt::RuntimeError {
  public:
    LockFileError(const QString& description, QString systemWords)
        : rt::RuntimeError(rt::ErrPathAccess, description), systemWords_(std::move(systemWords)) {}
    const QString& systemWords() const noexcept { return systemWords_; }

  private:
    QString systemWords_;
};

}  // namespace platform
