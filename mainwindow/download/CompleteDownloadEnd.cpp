/*
 * Builds the closing status line's text and colour from the part counts that partEnded and cancel
 * gather.
 */
#include "mainwindow/download/CompleteDownloadEnd.h"

#include "core/ModMain.h"

namespace download {

namespace {

enum Text : int {
    TextCommand = 5036,  // the button's caption, which names the command
    TextAllStored = 5921,
    TextSomeFailed = 5922,
    TextStoppedAtFailure = 5923,
    TextCanceled = 5924,
};

}  // namespace

void CompleteDownloadEnd::partEnded(bool stored) {
    if (stored)
        ++stored_;
    else
        ++failed_;
}

QString CompleteDownloadEnd::text() const {
    const QString command = platform::LoadResText(TextCommand);
    // Stored counts are subtracted from the total, so a cancelled run reports failed parts and
    // unreached parts together as not stored.
    if (canceled_)
        return platform::LoadResText(TextCanceled, {command, parts_, stored_, parts_ - stored_});
    if (failed_ == 0 && stored_ == parts_)
        return platform::LoadResText(TextAllStored, {command, parts_});
    // For example, 6 parts with 3 stored and 1 failed give 2 not downloaded, which selects the
    // stopped-at-failure text.
    const int notDownloaded = parts_ - stored_ - failed_;
    if (notDownloaded == 0)
        return platform::LoadResText(TextSomeFailed, {command, parts_, stored_, failed_});
    return platform::LoadResText(TextStoppedAtFailure,
                                 {command, parts_, stored_, failed_, notDownloaded});
}

int32_t CompleteDownloadEnd::color() const {
    return !canceled_ && failed_ == 0 && stored_ == parts_ ? ColorStatusDone : ColorStatusFailed;
}

}  // namespace download
