#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>

namespace comm {

// The requests that changed the instrument, in the order they went out, each with whether the
// instrument acknowledged it: what a command cut short part-way tells the user its instrument
// received. A request sent again and again (the polls that confirm a service) is one entry with
// its count. Only the latest entries are kept: a command reads those of its own run, which are
// far fewer.
class WriteJournal {
  public:
    struct Entry {
        QString key;  // the request's command and kind, "XZ,W" or "XC,C"
        int64_t sequence = 0;
        int count = 0;
        bool acknowledged = false;  // the last time it was sent
    };
    static constexpr size_t Kept = 256;

    // A request goes out; then its answer came, acknowledged or not.
    void sent(const QString& body);
    void answered(bool acknowledged);
    // The number of the next request: the entries from a number on are those sent since.
    int64_t next() const { return next_; }
    std::deque<Entry> since(int64_t sequence) const;

  private:
    std::deque<Entry> entries_;
    int64_t next_ = 0;
};

// The names of the requests of `entries` as the user reads them ("the user ID", "the erase"), in
// the user's language, joined into one list; one whose answer did not come is marked so.
QString WrittenNames(const std::deque<WriteJournal::Entry>& entries);

}  // namespace comm
