#include "core/trendstore/TrendFileDeletion.h"

#include <QFileInfo>
#include <cerrno>
#include <set>

#include <sys/stat.h>

#include "core/SerialLog.h"
#include "core/trendstore/KeptAsideNames.h"
#include "core/trendstore/NothingKeptAside.h"
#include "core/trendstore/TrendFolders.h"
#include "core/trendstore/TrendPaths.h"
#include "platform/Causes.h"
#include "platform/FileReplacement.h"
#include "platform/FileSteps.h"
#include "platform/StringTable.h"
#include "platform/Waiting.h"
#include "runtime/RuntimeError.h"

namespace core {

namespace {

enum Text : int {
    TextOutsideDataFolder = 5840,
    TextCannotDelete = 5940,
};

}  // namespace

TrendFileDeletion::~TrendFileDeletion() {
    putBack();
}

void TrendFileDeletion::setAside(const std::vector<File>& files, const QString& dataFolder) {
    const QString data =
        dataFolder.isEmpty() ? QString() : QFileInfo(dataFolder).canonicalFilePath();
    const QString outside = platform::LoadResText(TextOutsideDataFolder);
    // Many files may go at once: the window waits with its events going on.
    platform::RunOffWindowThread([&] {
        std::set<QString> folders;
        try {
            // The next start must look for what this deletion keeps aside.
            for (const File& file : files) {
                ForgetNothingKeptAside(DataFolderOfTrendFile(file.trendPath));
                KeepingAsideBeside(file.trendPath);
            }
            for (const File& file : files) {
                const QByteArray name = QFile::encodeName(file.trendPath);
                struct stat st {};
                const bool found = ::lstat(name.constData(), &st) == 0;
                if (!found && errno == ENOENT) continue;
                // A folder of that name is no trend file: it stays, and is told.
                if (found && S_ISDIR(st.st_mode)) {
                    notFiles_.push_back({file.trendPath, platform::SystemCauseText(EISDIR)});
                    continue;
                }
                // Nothing that a linked folder leads to out of the data folder is touched.
                if (!dataFolder.isEmpty() &&
                    !LiesInside(
                        QFileInfo(QFileInfo(file.trendPath).absolutePath()).canonicalFilePath(),
                        data)) {
                    notFiles_.push_back({file.trendPath, outside});
                    continue;
                }
                const QString aside = TrendDeletedPath(file.trendPath, file.seqNo);
                try {
                    platform::RenameFile(file.trendPath, aside);
                } catch (const platform::FileStepError& e) {
                    // The user reads which file of which download stays, and why; how the
                    // deletion goes about it is the serial log's.
                    LogDetail(e.description());
                    throw rt::RuntimeError(
                        rt::ErrPathAccess,
                        platform::LoadResText(TextCannotDelete,
                                              {file.download, file.trendPath,
                                               platform::SystemCauseText(e.systemError())}));
                }
                aside_.emplace_back(file.trendPath, aside);
                folders.insert(QFileInfo(file.trendPath).absolutePath());
            }
            // Kept aside on the disk before any row goes: a power cut cannot bring back a file
            // whose row is deleted.
            SyncFolders(QStringList(folders.begin(), folders.end()));
        } catch (...) {
            putBack();
            throw;
        }
    });
}

void TrendFileDeletion::putBack() noexcept {
    std::set<QString> folders;
    for (const auto& [trendPath, aside] : aside_) {
        try {
            platform::RenameFile(aside, trendPath);
            folders.insert(QFileInfo(trendPath).absolutePath());
        } catch (const rt::RuntimeError& e) {
            // The next start puts it back, its row still standing.
            qWarning("%s", qPrintable(e.description()));
        }
    }
    aside_.clear();
    SyncFoldersTelling(QStringList(folders.begin(), folders.end()));
}

void TrendFileDeletion::rowsKept() {
    platform::RunOffWindowThread([this] { putBack(); });
}

std::vector<RemovalFailure> TrendFileDeletion::rowsDeleted() {
    std::vector<RemovalFailure> stayed = std::exchange(notFiles_, {});
    const auto aside = std::exchange(aside_, {});
    platform::RunOffWindowThread([&] {
        for (const auto& [trendPath, asidePath] : aside) {
            // The user reads the trend file and the cause; the name it was set aside under and
            // the system's words are the serial log's.
            QString reason;
            int error = 0;
            if (!platform::RemoveFile(asidePath, &reason, &error)) {
                LogDetail(QStringLiteral("Cannot remove %1: %2").arg(asidePath, reason));
                stayed.push_back({trendPath, platform::SystemCauseText(error)});
            }
        }
    });
    return stayed;
}

}  // namespace core
