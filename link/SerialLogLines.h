#pragma once

#include <QString>
#include <cstdint>

namespace comm {

// Owns where the serial log goes and whether it is written: a diagnostic record of every frame
// and line event, written only while the host gives it a file number. A line is handed to the
// log writer and the link goes on at once, from inside its tick and receive handlers too: a slow
// disk never holds an exchange, and a line that cannot be written never stops the link (the
// writer tells the failure).
class SerialLogLines {
  public:
    int16_t fileNo() const { return fileNo_; }
    void setFileNo(int16_t no) { fileNo_ = no; }
    // SerialLog.log in the program folder unless the host chose another file.
    QString path() const;
    void setPath(const QString& path) { path_ = path; }

    // Hands `text` to the log while it is on; returns at once.
    void add(const QString& text) const;

  private:
    int16_t fileNo_ = 0;
    QString path_;
};

}  // namespace comm
