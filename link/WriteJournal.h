#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>

namespace comm {

// The requests that changed the instrument, in the order they went out, each with whether the
// instrument acknowledged it, and how far the instrument meant is known to have received them:
// what a command cut short tells the user its instrument received. An acknowledgement names no
// instrument; an answer to the question for the serial number does, so only the requests sent
// before the last answer of the instrument meant count as received by it, and the one sent after
// it may have reached whichever instrument then sat in the cradle. A request sent again and
// again (the polls that confirm a service) is one entry with its count. Only the latest entries
// are kept: a command reads those of its own run, which are far fewer.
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
    // The instrument meant answered the question for its serial number: every request sent so
    // far reached it.
    void confirmed() { confirmed_ = next_; }
    // The number of the next request: the entries from a number on are those sent since.
    int64_t next() const { return next_; }
    // The number of the first request not known to have reached the instrument meant.
    int64_t confirmedUpTo() const { return confirmed_; }
    std::deque<Entry> since(int64_t sequence) const { return between(sequence, next_); }
    // The sends numbered from `from` up to, not including, `to`.
    std::deque<Entry> between(int64_t from, int64_t to) const;

  private:
    std::deque<Entry> entries_;
    int64_t next_ = 0;
    int64_t confirmed_ = 0;
};

// The names of the requests of `entries` as the user reads them ("the user ID", "the erase"), in
// the user's language, joined into one list; one whose answer did not come is marked so.
QString WrittenNames(const std::deque<WriteJournal::Entry>& entries);

}  // namespace comm
