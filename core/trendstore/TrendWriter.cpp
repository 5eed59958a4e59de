#include "core/trendstore/TrendWriter.h"

#include <QFileInfo>
#include <utility>

#include "core/SerialLog.h"
#include "core/trendstore/KeptAsideNames.h"
#include "core/trendstore/NothingKeptAside.h"
#include "core/trendstore/TrendFolders.h"
#include "core/trendstore/TrendPaths.h"
#include "core/trendstore/TrendStoreError.h"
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

const std::shared_ptr<TrendFileSteps>& TrendWriter::steps() {
    if (!steps_) steps_ = std::make_shared<TrendFileSteps>();
    return steps_;
}

void TrendWriter::makeFolders(const QString& dataFolder, rt::OleDate start) {
    TrendFileSteps::makeFolders(steps(), dataFolder, start);
}

TrendFile& TrendWriter::open(const QString& path) {
    // A record that names no trend file has nowhere to write: never a file of the working folder.
    if (path.isEmpty())
        throw rt::RuntimeError(rt::ErrPathAccess, QStringLiteral("The record names no trend file"));
    if (path_ != path) {
        if (!path_.isEmpty()) discard();
        // Its temporary file stands beside it until the store: the note goes only once the
        // file is whole (prepare), but the folder is looked at before the next note.
        KeepingAsideBeside(path);
        TrendFileSteps::makeTemporary(steps(), path);
        path_ = path;
        file_ = std::make_unique<TrendFile>(TrendTempPath(path), steps_, false);
    } else if (!file_) {
        // The file is read again as the disk holds it: what was handed on before is written
        // first. Only a record whose lines come back after another's waits here.
        TrendFileSteps::wait(*steps_);
        steps_->raiseFailure();
        TrendFileSteps::reopen(steps_);
        try {
            file_ = std::make_unique<TrendFile>(TrendTempPath(path), steps_, true);
        } catch (...) {
            discard();
            throw;
        }
    }
    return *file_;
}

void TrendWriter::flush() {
    if (file_) file_->flush();
}

void TrendWriter::closeQuietly() noexcept {
    if (!file_) return;
    file_->handOff();
    file_.reset();
}

void TrendWriter::settle() {
    if (file_) file_->flush();
    // The wait of a COMMIT: the window goes on, and the store that follows finds every step
    // handed on before taken.
    SettleTrendWrites();
    if (steps_) steps_->raiseFailure();
}

void TrendWriter::closeFile() {
    try {
        settle();
        if (file_) file_->close();
    } catch (...) {
        discardSettled();
        throw;
    }
    file_.reset();
    if (!replacement_ && steps_) replacement_ = steps_->takeTemporary();
}

void TrendWriter::prepare(int64_t seqNo) {
    if (path_.isEmpty()) return;
    closeFile();
    const QString path = path_, data = DataFolderOfTrendFile(path_);
    try {
        // Off the window thread; should a step fail, the samples are removed there too.
        platform::RunOffWindowThread([&] {
            try {
                // A file kept for its row must be found by the next start, should this one not
                // end.
                try {
                    ForgetNothingKeptAside(data);
                } catch (const platform::FileStepError& e) {
                    throw TrendStoreError(data, e);
                }
                SyncFoldersAbove(path);
                replacement_->makeWhole(TrendReadyPath(path, seqNo));
            } catch (...) {
                replacement_.reset();
                throw;
            }
        });
        keptForRow_ = true;
    } catch (const platform::FileStepError& e) {
        discard();
        throw TrendStoreError(FolderOf(path), e);
    } catch (...) {
        discard();
        throw;
    }
}

void TrendWriter::commit() {
    if (path_.isEmpty()) return;
    closeFile();
    const QString target = std::exchange(path_, QString());
    const std::unique_ptr<platform::FileReplacement> replacement = std::move(replacement_);
    steps_.reset();
    keptForRow_ = false;
    try {
        // A failed rename leaves the samples kept aside: nothing is removed on the way out.
        platform::RunOffWindowThread([&] { replacement->putInPlace(true); });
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
    if (path_.isEmpty()) return;
    closeFile();
    const QFileInfo stored(path_), written(replacement_->temporaryPath());
    // A stored file (never one a link stands for) that holds as much stays as it is.
    if (stored.isFile() && !stored.isSymLink() && stored.size() >= written.size()) {
        discardSettled();
        return;
    }
    std::unique_ptr<platform::FileReplacement> replacement = std::move(replacement_);
    const QString target = std::exchange(path_, QString());
    steps_.reset();
    keptForRow_ = false;
    try {
        // Off the window thread; should a step fail, the samples are removed there too.
        platform::RunOffWindowThread([&] {
            try {
                SyncFoldersAbove(target);
                replacement->commit();
            } catch (...) {
                replacement.reset();
                throw;
            }
        });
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
    // Nothing of it is kept: its writes are dropped, not waited for, and what it made goes on
    // the trend writer's thread, after the steps handed on before.
    if (file_) file_->abandon();
    file_.reset();
    if (steps_ || replacement_) TrendFileSteps::remove(steps(), std::move(replacement_));
    steps_.reset();
    path_.clear();
    keptForRow_ = false;
}

void TrendWriter::discardSettled() {
    discard();
    SettleTrendWrites();
}

}  // namespace core
