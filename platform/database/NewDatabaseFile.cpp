#include "platform/database/NewDatabaseFile.h"

#include <QFileInfo>

#include "platform/FileReplacement.h"
#include "platform/database/DatabaseConnection.h"
#include "platform/database/DatabaseThread.h"
#include "platform/database/DatabaseTransaction.h"
#include "runtime/RuntimeError.h"

namespace platform {

namespace {

// The engine's own files beside a database, while it is open or after a kill: its logs, which
// may hold what the file does not yet, and the index of its write-ahead log, which holds nothing
// of the data.
struct SideFile {
    const char* suffix;
    bool log;
};
constexpr SideFile SideFiles[] = {{"-wal", true}, {"-shm", false}, {"-journal", true}};

bool standsAt(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

}  // namespace

namespace {
void removeUnfinishedHere(const QString& path);
void createWholeHere(const QString& path, const QStringList& statements);
}  // namespace

QString UnfinishedDatabasePath(const QString& path) {
    return path + QStringLiteral(".tmp");
}

void RemoveUnfinishedDatabase(const QString& path) {
    RunOnDatabaseThread([&path] { removeUnfinishedHere(path); });
}

namespace {

void removeUnfinishedHere(const QString& path) {
    const QString unfinished = UnfinishedDatabasePath(path);
    Database::close(unfinished);
    QStringList files = {unfinished};
    for (const SideFile& side : SideFiles)
        files << unfinished + QLatin1String(side.suffix);
    for (const QString& file : files) {
        // Only a file of that name: never a folder, a FIFO, a link or what a link leads to.
        const QFileInfo info(file);
        if (info.isSymLink() || !info.isFile()) continue;
        QString reason;
        if (!RemoveFile(file, &reason))
            throw rt::RuntimeError(rt::ErrPathAccess, QStringLiteral("%1: %2").arg(file, reason));
    }
}

}  // namespace

void CreateWholeDatabase(const QString& path, const QStringList& statements) {
    RunOnDatabaseThread([&] { createWholeHere(path, statements); });
}

namespace {

void createWholeHere(const QString& path, const QStringList& statements) {
    // Whatever stands there (a file, a folder, the user's link even when it leads nowhere) is
    // left as it is.
    if (standsAt(path)) return;
    // An earlier start's log would be read into the new file as its own: it goes first.
    RemoveUnfinishedDatabase(path);
    const QString unfinished = UnfinishedDatabasePath(path);
    // Made whole under its temporary name and only then given its own: a start cut short
    // anywhere leaves no database or a whole one, never one the program refuses.
    try {
        {
            const Database db = Database::create(unfinished);
            Transaction transaction(db);
            for (const QString& statement : statements)
                db.exec(statement);
            transaction.commit();
        }
        // The close folds the log into the file and removes it: the file alone holds it all.
        Database::close(unfinished);
        for (const SideFile& side : SideFiles) {
            const QString log = unfinished + QLatin1String(side.suffix);
            if (side.log && standsAt(log))
                throw rt::RuntimeError(
                    rt::ErrPathAccess,
                    QStringLiteral("%1: its log %2 could not be folded in").arg(unfinished, log));
        }
        SyncFile(unfinished);
        RenameToNewName(unfinished, path);
    } catch (const rt::RuntimeError&) {
        try {
            RemoveUnfinishedDatabase(path);
        } catch (const rt::RuntimeError& e) {
            qWarning("The unfinished database cannot be removed: %s", qPrintable(e.description()));
        }
        throw;
    }
    // What the engine left beside the temporary name (the log's index) holds nothing now.
    try {
        RemoveUnfinishedDatabase(path);
    } catch (const rt::RuntimeError& e) {
        qWarning("%s", qPrintable(e.description()));
    }
    SyncFolder(QFileInfo(path).absolutePath());
}

}  // namespace

}  // namespace platform
