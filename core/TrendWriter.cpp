#include "core/TrendWriter.h"

#include <QFileInfo>
#include <utility>

#include "core/KeptAsideNames.h"
#include "core/NothingKeptAside.h"
#include "core/SerialLog.h"
#include "core/TrendFolders.h"
#include "core/TrendPaths.h"
#include "core/TrendStoreError.h"
#include "core/TrendWriteThread.h"
#include "platform/Causes.h"
#include "platform/FileSteps.h"
#include "platform/StringTable.h"
#include "platform/Waiting.h"
#include "runtime/RuntimeError.h"

namespace core {

namespace {

enum Text : int {
    TextNotUnderItsName = 5956,
};

}  // namespace

TrendWriter::~TrendWriter() {
    discard();
}

TrendFile& TrendWriter::open(const QString& path) {
    // A record that names no trend file has nowhere to write: never a file of the working folder.
    if (path.isEmpty())
        throw rt::RuntimeError(rt::ErrPathAccess, QStringLiteral("The record names no trend file"));
    if (path_ != path) {
        discard();
        // Its temporary file stands beside it until the store: the note goes only once the
        // file is whole (prepare), but the folder is looked at before the next note.
        KeepingAsideBeside(path);
        try {
            // The trend file's own folder: a link there is replaced, never written through.
            replacement_ = std::make_unique<platform::FileReplacement>(
                path, QLatin1String(TrendTempSuffix), platform::FileReplacement::Links::Replace);
        } catch (const platform::FileStepError& e) {
            throw TrendStoreError(FolderOf(path), e);
        }
        path_ = path;
    }
    if (!file_) {
        // The file is read again as the disk holds it: what was handed on before is written
        // first. Only a record whose lines come back after another's waits here.
        finishClosed();
        try {
            file_ = std::make_unique<TrendFile>(replacement_->handOver());
        } catch (...) {
            discard();
            throw;
        }
        file_->writeInBackground();
    }
    return *file_;
}

void TrendWriter::flush() {
    if (file_) file_->flush();
}

void TrendWriter::closeQuietly() noexcept {
    if (!file_) return;
    if (auto writes = file_->handOff()) closed_.push_back(std::move(writes));
    file_.reset();
}

void TrendWriter::finishClosed() {
    if (closed_.empty()) return;
    WaitForTrendWrites();
    const auto closed = std::exchange(closed_, {});
    for (const auto& writes : closed)
        writes->raiseFailure();
}

void TrendWriter::settle() {
    if (closed_.empty() && !file_) return;
    if (file_) file_->flush();
    // The wait of a COMMIT: the window goes on, and the store that follows finds the bytes on
    // the disk.
    platform::RunOffWindowThread(WaitForTrendWrites);
    finishClosed();
    if (file_) file_->flush();
}

void TrendWriter::closeFile() {
    try {
        settle();
        if (file_) file_->close();
    } catch (...) {
        discard();
        throw;
    }
    file_.reset();
}

void TrendWriter::prepare(int64_t seqNo) {
    if (!replacement_) return;
    closeFile();
    try {
        // A file kept for its row must be found by the next start, should this one not end.
        try {
            ForgetNothingKeptAside(DataFolderOfTrendFile(path_));
        } catch (const platform::FileStepError& e) {
            const QString data = DataFolderOfTrendFile(path_);
            discard();
            throw TrendStoreError(data, e);
        }
        SyncFoldersAbove(path_);
        replacement_->makeWhole(TrendReadyPath(path_, seqNo));
        keptForRow_ = true;
    } catch (const platform::FileStepError& e) {
        const QString folder = FolderOf(path_);
        discard();
        throw TrendStoreError(folder, e);
    } catch (...) {
        discard();
        throw;
    }
}

void TrendWriter::commit() {
    if (!replacement_) return;
    closeFile();
    const QString target = path_;
    const std::unique_ptr<platform::FileReplacement> replacement = std::move(replacement_);
    path_.clear();
    keptForRow_ = false;
    try {
        replacement->putInPlace(true);
    } catch (const rt::RuntimeError& e) {
        // The user reads the trend file and the cause; the names of the steps that keep it are
        // the serial log's.
        LogDetail(QStringLiteral("The samples of the trend file %1 could not take its name (%2)")
                      .arg(target, e.description()));
        const auto* step = dynamic_cast<const platform::FileStepError*>(&e);
        throw rt::RuntimeError(
            rt::ErrPathAccess,
            platform::LoadResText(
                TextNotUnderItsName,
                {target, platform::SystemCauseText(step ? step->systemError() : 0)}));
    }
}

void TrendWriter::mend() {
    if (!replacement_) return;
    closeFile();
    const QFileInfo stored(path_), written(replacement_->temporaryPath());
    // A stored file (never one a link stands for) that holds as much stays as it is.
    if (stored.isFile() && !stored.isSymLink() && stored.size() >= written.size()) {
        discard();
        return;
    }
    const std::unique_ptr<platform::FileReplacement> replacement = std::move(replacement_);
    const QString target = std::exchange(path_, QString());
    try {
        SyncFoldersAbove(target);
        replacement->commit();
    } catch (const platform::FileStepError& e) {
        throw TrendStoreError(FolderOf(target), e);
    }
}

void TrendWriter::commitRow(platform::Transaction& transaction) {
    try {
        transaction.commit();
    } catch (...) {
        if (keptForRow_) replacement_->letGo();
        discard();
        throw;
    }
}

void TrendWriter::discard() noexcept {
    // Nothing of it is kept: its writes are dropped, not waited for.
    if (file_) file_->abandon();
    file_.reset();
    for (const auto& writes : std::exchange(closed_, {}))
        TrendFileWrites::cancel(*writes);
    replacement_.reset();  // removes what it holds
    path_.clear();
    keptForRow_ = false;
}

}  // namespace core
