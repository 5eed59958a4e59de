// A PDF's pages that the disk refuses, whole or after a part, fail the job: the file the user
// named stays as it was, never replaced nor cut, and no temporary file is left beside it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>

#include "platform/FileSteps.h"
#include "platform/StringTable.h"
#include "printing/JobOutput.h"
#include "runtime/RuntimeError.h"
#include "tests/support/Files.h"

using platform::FileStep;

namespace {

// A document of some pieces: the pages are written out a piece (1 MiB) at a time.
QByteArray document() {
    QByteArray bytes("%PDF-1.4\n");
    bytes.append(QByteArray(5 * 1024 * 1024 / 2, 'p'));
    return bytes.append("\n%%EOF\n");
}

}  // namespace

TEST(JobOutput, APdfWhosePagesTheDiskRefusesLeavesTheUsersFileAsItWas) {
    const struct {
        const char* what;
        int refusedWrite;      // the write the disk refuses (1 the first), 0: none
        bool partThenNothing;  // the disk takes a part of the first write, then nothing
    } cases[] = {
        {"the first piece refused", 1, false},
        {"a later piece refused", 2, false},
        {"a part taken, then nothing", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir out;
        const QString file = out.filePath("list.pdf");
        testsupport::writeFile(file, "old");
        auto output = printing::JobOutput::pdf(file);
        {
            QFile pages(output->pagesPath());
            ASSERT_TRUE(pages.open(QIODevice::WriteOnly));
            ASSERT_EQ(pages.write(document()), document().size());
        }
        int writes = 0;
        platform::setFileStepWatcher([&](FileStep step, const QString&) {
            return step == FileStep::Write && ++writes == c.refusedWrite ? ENOSPC : 0;
        });
        int calls = 0;
        if (c.partThenNothing)
            platform::setFileWriteTaken(
                [&calls](const QString&, qint64 size) { return ++calls == 1 ? size / 2 : 0; });
        try {
            output->write();
            ADD_FAILURE() << "written";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), rt::ErrPathAccess);
            EXPECT_EQ(e.description(), platform::LoadResText(5949));
        }
        platform::setFileWriteTaken({});
        platform::setFileStepWatcher({});
        output->finish();
        EXPECT_EQ(testsupport::readFile(file), "old");
        EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{"list.pdf"});
    }
}
