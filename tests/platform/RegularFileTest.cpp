// A file opened for reading only when it is a regular file, and read through the disk layer: what
// the open found and the system's reason of a refusal are told, and a read the disk refuses is
// told with what came before it, never taken for the file's end.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "platform/FileSteps.h"
#include "platform/RegularFile.h"
#include "tests/support/Files.h"

using platform::FileOpen;
using platform::FileStep;

TEST(RegularFile, TheOpenTellsWhatItFoundAndWhyTheSystemRefused) {
    QTemporaryDir dir;
    const QString file = dir.filePath("file"), fifo = dir.filePath("fifo");
    testsupport::writeFile(file, "content");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const struct {
        const char* name;
        QString path;
        int refused;  // the disk's refusal of the open, 0: none
        FileOpen opened;
        int error;
    } cases[] = {
        {"a regular file", file, 0, FileOpen::Opened, 0},
        {"a folder", dir.path(), 0, FileOpen::Irregular, 0},
        {"a FIFO", fifo, 0, FileOpen::Irregular, 0},
        {"nothing there", dir.filePath("missing"), 0, FileOpen::Failed, ENOENT},
        {"a regular file the disk refuses", file, EACCES, FileOpen::Failed, EACCES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::setFileStepWatcher([&c](FileStep step, const QString& at) {
            return step == FileStep::OpenRead && at == c.path ? c.refused : 0;
        });
        platform::RegularFile opened(c.path);
        int error = -1;
        EXPECT_EQ(opened.open(error), c.opened);
        platform::setFileStepWatcher({});
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(opened.isOpen(), c.opened == FileOpen::Opened);
    }
}

TEST(RegularFile, AReadTheDiskRefusesIsToldWithWhatCameBefore) {
    QTemporaryDir dir;
    const QString path = dir.filePath("file");
    // More than one piece of the reading: the second read starts at 64 kB.
    QByteArray content;
    for (int i = 0; content.size() < 100 * 1024; ++i)
        content += QByteArray::number(i) + '\n';
    testsupport::writeFile(path, content);
    const struct {
        const char* name;
        int refused;  // the read refused: the first, the second, the third; 0: none
        QByteArray read;
        int error;
    } cases[] = {
        {"none refused", 0, content, 0},
        {"the first refused", 1, {}, EIO},
        {"the second refused", 2, content.left(64 * 1024), EIO},
        // A failure after some bytes of a read comes back with them, as the end would; the
        // read after them hears it.
        {"the read after the last bytes refused", 3, content, EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::RegularFile file(path);
        int error = 0;
        ASSERT_EQ(file.open(error), FileOpen::Opened);
        int reads = 0;
        platform::setFileStepWatcher([&](FileStep step, const QString& at) {
            return step == FileStep::Read && at == path && ++reads == c.refused ? EIO : 0;
        });
        error = -1;
        const QByteArray read = file.readHead(1024 * 1024, error);
        platform::setFileStepWatcher({});
        EXPECT_EQ(error, c.error);
        EXPECT_TRUE(read == c.read) << read.size();
    }
}
