// The report job driven alone: a painting of its own printed through the catalogue's PDF entry
// into files of a folder of its own, with scripted dialogs and no print form around it.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "printing/ReportJob.h"
#include "tests/printing/PrintRig.h"

namespace {

using platform::MsgAnswer;

struct JobRig : testsupport::ReportFolder {
    testsupport::ScriptedDialogs dialogs;
    platform::PrinterCatalog printers{
        {{"Office", true}, {platform::PrinterCatalog::PdfName(), true}}, "Office"};
    QTemporaryDir out;
    int painted = 0;
    printing::ReportJob job{printers, dialogs, {[this](graph::GraphSurface& pages) {
                                ++painted;
                                EXPECT_TRUE(pages.isPrinter());
                                pages.CurrentX = 100;
                                pages.CurrentY = 100;
                                pages.Print(QStringLiteral("report body"));
                            }}};

    // Prints on the PDF entry, the file dialog answering `file` (empty: cancelled).
    void print(const QString& file) {
        dialogs.fileNames = {file};
        job.printOn(1);
    }
    static QByteArray start(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.read(4) : QByteArray();
    }
};

TEST(ReportJobAlone, APdfGoesToTheFileNamedWithItsEndingAndTheNextSaveStartsThere) {
    JobRig rig;
    rig.print(rig.out.filePath(QStringLiteral("week")));
    EXPECT_EQ(rig.painted, 1);
    EXPECT_EQ(JobRig::start(rig.out.filePath(QStringLiteral("week.pdf"))), "%PDF");
    EXPECT_TRUE(rig.dialogs.messages.empty());
    // Cancelled in the file name: nothing painted, nothing told; the name proposed is
    // "Report.pdf" where the last file went.
    rig.print(QString());
    EXPECT_EQ(rig.painted, 1);
    EXPECT_TRUE(rig.dialogs.messages.empty());
    ASSERT_EQ(rig.dialogs.saveRequests.size(), 2u);
    EXPECT_EQ(rig.dialogs.saveRequests[1].initialPath,
              rig.out.filePath(QStringLiteral("Report.pdf")));
    EXPECT_EQ(rig.dialogs.saveRequests[1].filter, "PDF (*.pdf)|*.pdf");
}

TEST(ReportJobAlone, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    const struct {
        MsgAnswer answer;
        int painted;
        QByteArray start;
    } cases[] = {{MsgAnswer::No, 0, "old"}, {MsgAnswer::Yes, 1, "%PDF"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.painted);
        JobRig rig;
        const QString file = rig.out.filePath(QStringLiteral("old.pdf"));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("old");
        }
        rig.dialogs.answers = {c.answer};
        rig.print(file);
        ASSERT_EQ(rig.dialogs.messages.size(), 1u);
        EXPECT_EQ(rig.dialogs.messages[0].buttons, platform::MsgButtons::YesNo);
        EXPECT_EQ(rig.painted, c.painted);
        EXPECT_EQ(JobRig::start(file).left(c.start.size()), c.start);
    }
}

TEST(ReportJobAlone, AFileThatCannotBeMadeIsToldWithNothingPainted) {
    JobRig rig;
    const QString file = rig.out.filePath(QStringLiteral("missing/report.pdf"));
    rig.print(file);
    EXPECT_EQ(rig.painted, 0);
    ASSERT_EQ(rig.dialogs.messages.size(), 1u);
    EXPECT_TRUE(
        rig.dialogs.messages[0].text.startsWith("The report could not be printed on PDF file."));
    EXPECT_EQ(rig.dialogs.messages[0].title, platform::PrinterCatalog::PdfName());
    EXPECT_EQ(rig.dialogs.messages[0].icon, platform::MsgIcon::Critical);
    EXPECT_FALSE(QFile::exists(file));
}

}  // namespace
