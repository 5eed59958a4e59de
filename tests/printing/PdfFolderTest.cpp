// Where the save dialog of a PDF report opens: in the user's documents folder the first time (the
// home folder when there is none), then in the folder the last file was saved into, as long as
// that folder is still there; the name proposed is always "Report.pdf".
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "tests/printing/PrintRig.h"
#include "tests/support/UserFolders.h"

namespace {

using testsupport::UserFolders;

// The print form printing the event report into a PDF file: the printer choice takes the PDF
// entry, the file dialog answers with the name given (none: cancelled).
struct PdfPrint : testsupport::PrintRig {
    PdfPrint() {
        form.choosePrinter = [](const QStringList&, const QString&) { return 1; };
        form.DataType = 9;
    }
    // What the save dialog proposed.
    QString print(const QString& file = {}) {
        dialogs.fileNames = {file};
        form.Form_Load();
        form.GoPrinter();
        EXPECT_FALSE(dialogs.saveRequests.empty());
        return dialogs.saveRequests.empty() ? QString() : dialogs.saveRequests.back().initialPath;
    }
};

}  // namespace

TEST(PdfFolder, TheFirstProposalIsTheDocumentsFolderOrElseTheHomeFolder) {
    for (const auto& c : testsupport::EitherDocumentsFolder) {
        SCOPED_TRACE(c.name);
        const UserFolders user(c.documents);
        PdfPrint rig;
        EXPECT_EQ(rig.print(), user.firstFolder() + "/Report.pdf");
        EXPECT_EQ(rig.dialogs.saveRequests.back().title, "Print to a PDF file");
    }
}

TEST(PdfFolder, TheNextProposalIsTheFolderLastSavedIntoWhileItIsThere) {
    const UserFolders user;
    PdfPrint rig;
    const QString reports = user.folder("Reports of May");
    rig.print(reports + "/week 21.pdf");
    ASSERT_TRUE(QFileInfo::exists(reports + "/week 21.pdf"));
    EXPECT_EQ(rig.print(), reports + "/Report.pdf");
    // Neither a cancelled dialog nor a file that could not be written moves it.
    EXPECT_EQ(rig.print(), reports + "/Report.pdf");
    rig.print(user.folder("elsewhere") + "/missing/x.pdf");
    ASSERT_EQ(rig.dialogs.messages.size(), 1u);
    EXPECT_EQ(rig.print(), reports + "/Report.pdf");
    // The folder is gone since: the documents folder again.
    ASSERT_TRUE(QDir(reports).removeRecursively());
    EXPECT_EQ(rig.print(), user.documents() + "/Report.pdf");
}
