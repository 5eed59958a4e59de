// The files a print writes (the PDF file, a printer's spool file) are written off the window
// thread, whole or not at all, and what fails is told in the user's words.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <mutex>
#include <optional>

#include "platform/FileSteps.h"
#include "platform/StringTable.h"
#include "tests/printing/PrintRig.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Files.h"
#include "tests/support/RealSyncs.h"
#include "tests/support/SlowSteps.h"
#include "tests/support/UserWords.h"

namespace {

using platform::FileStep;
using platform::PrinterCatalog;

// The last-calibration list over some pages, printed on the PDF entry or on the system printer
// "Office", whose print system takes every job and keeps what it was handed. The temporary
// folder (the spool file's) is one of the rig's own.
struct WritesRig : testsupport::PrintRig {
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("list.pdf"));
    const QString spoolFolder = out.filePath(QStringLiteral("tmp"));
    const bool hadTemporaryFolder = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray temporaryFolder = qgetenv("TMPDIR");
    testsupport::MemoryTable list;
    std::vector<QByteArray> handed;  // the documents the print system took
    QString chosen;

    WritesRig() {
        QDir().mkpath(spoolFolder);
        qputenv("TMPDIR", QFile::encodeName(spoolFolder));
        printers = PrinterCatalog({{"Office", false}, {PrinterCatalog::PdfName(), true}}, "Office");
        printers.setSubmitter([this](const QString&, const QString& document, const QString&,
                                     const PrinterCatalog::Options&) {
            handed.push_back(testsupport::readFile(document));
            return PrinterCatalog::Submission{5, {}};
        });
        list.rows = {{"No.", "SerialNo", "UserID", "Last Calib.Date"}};
        for (int i = 1; i < 300; ++i)
            list.rows.push_back({QString::number(i),
                                 QStringLiteral("QM73-%1").arg(i, 7, 10, QLatin1Char('0')),
                                 "USER000001", "2026/06/01"});
        form.DataType = 4;
        form.Table = &list;
        form.choosePrinter = [this](const QStringList& names, const QString&) {
            return static_cast<int>(names.indexOf(chosen));
        };
    }
    ~WritesRig() {
        if (hadTemporaryFolder)
            qputenv("TMPDIR", temporaryFolder);
        else
            qunsetenv("TMPDIR");
    }

    bool pdf() const { return chosen == PrinterCatalog::PdfName(); }
    // The folder of the job's temporary file, and the start of its name.
    QString folder() const { return pdf() ? out.path() : spoolFolder; }
    QString temporaryName() const {
        return pdf() ? QStringLiteral("list.pdf.~QM73-") : QStringLiteral("QM73-print.~QM73-");
    }
    void print(const QString& entry) {
        chosen = entry;
        if (pdf()) dialogs.fileNames.push_back(file);
        form.Form_Load();
        form.GoPrinter();
    }
    QStringList folderFiles() const { return QDir(folder()).entryList(QDir::Files); }
};

bool wholePdf(const QByteArray& bytes) {
    return bytes.startsWith("%PDF") && bytes.right(16).contains("%%EOF");
}

// The PDF entry is named in the program's language: asked once the tests run.
QStringList entries() {
    return {PrinterCatalog::PdfName(), QStringLiteral("Office")};
}

// On a disk where each write lasts until the window's event loop has gone round (400 ms at
// most), the document is written into its file off the window thread, none of it before, and
// the window's events go on meanwhile; no file is synced, nor renamed, on the window thread. The
// PDF is on the disk before it takes the file's place: the system syncs it, then its folder.
TEST(PrintFileWrites, ThePagesAreWrittenOffTheWindowThread) {
    for (const QString& entry : entries()) {
        SCOPED_TRACE(entry.toStdString());
        WritesRig rig;
        rig.chosen = entry;
        testsupport::RealSyncs syncs;
        std::mutex lock;
        QStringList syncedOnWindowThread;
        syncs.setBeforeSync([&](const QString& path) {
            const std::lock_guard<std::mutex> held(lock);
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                syncedOnWindowThread << path;
            return 0;
        });
        testsupport::SlowSteps slow(FileStep::Write, rig.temporaryName(), 400);
        std::vector<qint64> sizeAtWrite;
        slow.onStep = [&](const QString& path) { sizeAtWrite.push_back(QFileInfo(path).size()); };
        rig.print(entry);

        EXPECT_TRUE(rig.dialogs.messages.empty());
        EXPECT_GE(slow.steps(), 1);
        EXPECT_EQ(slow.onWindowThread(), 0);
        EXPECT_EQ(slow.windowHeld(), 0);
        ASSERT_FALSE(sizeAtWrite.empty());
        EXPECT_EQ(sizeAtWrite.front(), 0);  // nothing written into it on the window thread
        EXPECT_TRUE(syncedOnWindowThread.isEmpty()) << syncedOnWindowThread.join(' ').toStdString();
        if (rig.pdf()) {
            EXPECT_TRUE(wholePdf(testsupport::readFile(rig.file)));
            const QStringList synced = syncs.paths();
            const auto temporary =
                std::find_if(synced.begin(), synced.end(),
                             [&](const QString& p) { return p.startsWith(rig.file + ".~QM73-"); });
            ASSERT_NE(temporary, synced.end()) << synced.join(' ').toStdString();
            EXPECT_NE(std::find(temporary, synced.end(), rig.out.path()), synced.end())
                << synced.join(' ').toStdString();
            EXPECT_EQ(rig.folderFiles(), QStringList({"list.pdf"}));
        } else {
            ASSERT_EQ(rig.handed.size(), 1u);
            EXPECT_TRUE(wholePdf(rig.handed[0]));
            EXPECT_TRUE(rig.folderFiles().isEmpty());
        }

        // Printed again (the PDF over the one just written): no step of the job's files (its
        // making, a write, a sync, the rename, a removal) is taken on the window thread.
        int steps = 0;
        std::vector<FileStep> onWindowThread;
        platform::setFileStepWatcher([&](FileStep step, const QString& path) {
            if (!path.startsWith(rig.folder())) return 0;
            ++steps;
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                onWindowThread.push_back(step);
            return 0;
        });
        rig.dialogs.answers.push_back(platform::MsgAnswer::Yes);
        rig.print(entry);
        platform::setFileStepWatcher({});
        EXPECT_GE(steps, rig.pdf() ? 4 : 1);
        EXPECT_TRUE(onWindowThread.empty());
        EXPECT_EQ(rig.folderFiles(), rig.pdf() ? QStringList({"list.pdf"}) : QStringList());
    }
}

// On a disk where every step of the job's files lasts until the window's event loop has gone
// round, each is taken off the window thread with the window's events going on, whichever way
// the job ends: the removal of what a killed job left and the making of the temporary file at
// its start, the writes, the PDF's sync and rename, and at its end the removal of the spool
// file or of a PDF's temporary file that was not put in place.
TEST(PrintFileWrites, EveryStepOfAJobsFilesIsTakenOffTheWindowThread) {
    using namespace testsupport::temporarysteps;
    const QString pdf = PrinterCatalog::PdfName(), office = QStringLiteral("Office");
    const struct {
        const char* name;
        QString entry;
        std::optional<FileStep> refused;  // by the disk
        bool printSystemRefuses;
        std::vector<FileStep> steps;  // in order, a run of writes as one
    } cases[] = {
        {"PDF whole", pdf, {}, false, readBack(placed)},
        {"PDF not written", pdf, S::Write, false, removed},
        {"PDF not renamed", pdf, S::Rename, false, readBack(notRenamed)},
        {"printer whole", office, {}, false, readBack(removed)},
        {"spool file not written", office, S::Write, false, removed},
        {"job refused", office, {}, true, readBack(removed)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WritesRig rig;
        rig.chosen = c.entry;
        if (c.printSystemRefuses)
            rig.printers.setSubmitter(
                [](const QString&, const QString&, const QString&, const PrinterCatalog::Options&) {
                    return PrinterCatalog::Submission{0, QStringLiteral("The printer is stopped.")};
                });
        // What a job killed before left.
        testsupport::writeFile(rig.folder() + "/" + rig.temporaryName() + "Killed", "%PDF-1.4");
        testsupport::SlowSteps slow(
            [&](FileStep, const QString& path) { return path.startsWith(rig.folder()); }, 400,
            c.refused);
        rig.print(c.entry);
        EXPECT_EQ(slow.kinds(), c.steps);
        EXPECT_EQ(slow.onWindowThread(), 0);
        EXPECT_EQ(slow.windowHeld(), 0);
        const bool printed = !c.refused && !c.printSystemRefuses;
        EXPECT_EQ(rig.dialogs.messages.size(), printed ? 0u : 1u);
        EXPECT_EQ(rig.folderFiles(),
                  printed && rig.pdf() ? QStringList({"list.pdf"}) : QStringList());
    }
}

// A write of the document that the disk refuses, or that a disk filling up takes only in part,
// is told as the pages not written whole, in the user's words: the PDF file stays as it was, no
// job goes to the print system, and no temporary file is left.
TEST(PrintFileWrites, AWriteThatFailsIsToldAndChangesNothing) {
    enum class Failure { Refused, DiskFills };
    for (const QString& entry : entries()) {
        for (const Failure failure : {Failure::Refused, Failure::DiskFills}) {
            SCOPED_TRACE(entry.toStdString() +
                         (failure == Failure::Refused ? " refused" : " full"));
            WritesRig rig;
            rig.chosen = entry;
            testsupport::writeFile(rig.file, "old");
            rig.dialogs.answers.push_back(platform::MsgAnswer::Yes);
            std::optional<testsupport::FileSizeLimit> limit;
            int writes = 0;
            platform::setFileStepWatcher([&](FileStep step, const QString& path) {
                if (step != FileStep::Write || !path.contains(rig.temporaryName())) return 0;
                ++writes;
                if (failure == Failure::Refused) return ENOSPC;
                if (!limit) limit.emplace(4096);
                return 0;
            });
            rig.print(entry);
            platform::setFileStepWatcher({});
            limit.reset();

            EXPECT_GE(writes, 1);
            // The PDF entry asks first whether the old file may be replaced.
            ASSERT_EQ(rig.dialogs.messages.size(), rig.pdf() ? 2u : 1u);
            const auto& told = rig.dialogs.messages.back();
            EXPECT_EQ(told.text, platform::LoadResText(5794, {entry, platform::LoadResText(5949)}));
            EXPECT_EQ(told.icon, platform::MsgIcon::Critical);
            testsupport::ExpectUserWords(told.text + told.title);
            EXPECT_EQ(testsupport::readFile(rig.file), "old");
            EXPECT_TRUE(rig.handed.empty());
            EXPECT_EQ(QDir(rig.out.path()).entryList(QDir::Files), QStringList({"list.pdf"}));
            EXPECT_TRUE(QDir(rig.spoolFolder).entryList(QDir::Files).isEmpty());
        }
    }
}

// A job killed as its pages are written leaves its temporary file, cut short; the next job to
// the same file, or to a printer, removes it and is whole.
TEST(PrintFileWrites, WhatAJobKilledAsItsPagesAreWrittenLeftGoesWithTheNextJob) {
    for (const QString& entry : entries()) {
        SCOPED_TRACE(entry.toStdString());
        WritesRig rig;
        rig.chosen = entry;
        QTemporaryDir killed;
        bool copied = false;
        // The watcher sees the write as it begins: what the disk holds then is what a kill
        // leaves.
        platform::setFileStepWatcher([&](FileStep step, const QString& path) {
            if (step == FileStep::Write && path.contains(rig.temporaryName()) && !copied) {
                copied = true;
                for (const QString& name : QDir(rig.folder()).entryList(QDir::Files))
                    QFile::copy(rig.folder() + "/" + name, killed.filePath(name));
            }
            return 0;
        });
        rig.print(entry);
        platform::setFileStepWatcher({});
        ASSERT_TRUE(copied);
        // What the next start finds.
        for (const QString& name : rig.folderFiles())
            QFile::remove(rig.folder() + "/" + name);
        for (const QString& name : QDir(killed.path()).entryList(QDir::Files))
            QFile::copy(killed.filePath(name), rig.folder() + "/" + name);
        ASSERT_EQ(rig.folderFiles().size(), 1);
        EXPECT_TRUE(rig.folderFiles()[0].startsWith(rig.temporaryName()));
        rig.print(entry);
        EXPECT_TRUE(rig.dialogs.messages.empty());
        EXPECT_EQ(rig.folderFiles(), rig.pdf() ? QStringList({"list.pdf"}) : QStringList());
    }
}

}  // namespace
