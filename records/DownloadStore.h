#pragma once

// Stores what a download brought into the database, below the windows. The caller gives the
// collection a transfer filled and the instrument its records belong to; every record stores
// itself in its own transaction, and one the store refuses leaves the others to be stored.
// The store tells nobody itself: its events say what it met, and the caller words them.
// Trend files the records wrote and did not store are discarded when the download ends, so a
// download that fails or ends early leaves no file behind.

#include <QString>
#include <functional>

#include "core/ClsInstrument.h"
#include "core/RecordLines.h"
#include "records/StoreRefusal.h"

namespace records {

class DownloadStore {
  public:
    // What the store tells its caller, record by record, in the collection's order.
    struct Events {
        // The record of `key` is in the database.
        std::function<void(const QString& key)> stored;
        // Not all lines of the record of `key` decoded: it is stored with those that did, and
        // the download is not whole (told only for the kinds whose records know it).
        std::function<void(const QString& key)> undecoded;
        // The store refused the record of `key`, for `refusal`; the next ones are still stored.
        std::function<void(const QString& key, const StoreRefusal& refusal)> refused;
        // The store refused the instrument's latest calibration, for `refusal`.
        std::function<void(const StoreRefusal& refusal)> latestRefused;
    };
    // What a store met, for the caller's verdict.
    struct Result {
        int records = 0;         // in the collection
        int stored = 0;          // of them in the database
        bool undecoded = false;  // a record whose lines did not all decode
        bool refused = false;    // something the store refused
        QString reason;          // the cause of the first refusal, as the user is told
        // What a later store of the same download met: the first refusal stays the one told.
        Result& operator+=(const Result& later);
    };

    // `dataFolder` holds the trend files of the trend kinds.
    DownloadStore(Events events, QString dataFolder);

    // Before a transfer into `collection`: the trend kinds' temporary files are found by the
    // next start, should this one not end. A refusal is the store's own to tell later, so it is
    // only written to the serial log here.
    void prepare(const core::RecordLines& collection) const;
    // The records a transfer put in `collection`.
    static int count(core::RecordLines& collection);
    // Stores every record of a download's collection (a log's, or the calibration history) as
    // the records of `instrument`; a collection of no kind the store knows stores nothing.
    Result store(core::RecordLines& collection, core::clsInstrument& instrument) const;
    // Stores the instrument's latest calibration.
    Result storeLatest(const core::clsInstrument& instrument) const;
    // Removes the trend files the records of `collection` wrote and did not store. Never
    // raises: it also runs while an error leaves the download.
    static void discardUnstored(core::RecordLines& collection) noexcept;
    // The download has ended: the files not stored go, and the trend writer has settled.
    static void finish(core::RecordLines& collection);

  private:
    Events events_;
    QString dataFolder_;
};

}  // namespace records
