#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/PrintForms.h"
#include "core/SaveFolder.h"
#include "tests/mainwindow/StoredWindow.h"
#include "tests/support/Files.h"
#include "tests/support/PdfText.h"
#include "tests/support/UserFolders.h"

namespace {

using testsupport::pdfText;

// The program's main window with the instrument's downloads stored, printing through the one
// print form of the program into PDF files.
struct PrintingWindow {
    platform::PrinterCatalog printers{{{"Office", true}, {"PDF file", true}}, "Office"};
    std::unique_ptr<printing::FrmPrint> frmPrint;
    std::unique_ptr<testsupport::StoredWindow> w;
    QTemporaryDir out;

    PrintingWindow() {
        w = std::make_unique<testsupport::StoredWindow>(
            testsupport::FakeQM73::Typical(), [this](testsupport::WindowRig& rig) {
                frmPrint = std::make_unique<printing::FrmPrint>(
                    printing::PrintServices{printers, rig.dialogs, rig.folder.paths()});
                frmPrint->choosePrinter = [](const QStringList&, const QString&) { return 1; };
                rig.printForms = app::PrintFormsOf(*frmPrint);
            });
    }
    ~PrintingWindow() {
        w.reset();
        frmPrint.reset();
    }
    QString printTo(const QString& name, QAbstractButton* button) {
        const QString file = out.filePath(name);
        w->rig.dialogs.fileNames.push_back(file);
        button->click();
        w->settle();
        EXPECT_TRUE(QFileInfo::exists(file)) << name.toStdString();
        return pdfText(file);
    }
};

TEST(Printing, TheDataPagesPrintInTableAndGraphView) {
    PrintingWindow p;
    testsupport::StoredWindow& w = *p.w;
    w.open(1);
    platform::FlexGrid& table = *w.page().vfgBrowse;
    ASSERT_GT(table.Rows(), 2);
    const QString list = p.printTo("list.pdf", w.page().cmdBrowse[0]);
    EXPECT_TRUE(list.contains("QM-73 Data Logger (Interval Trend)"));
    // The rows as the table shows them.
    EXPECT_TRUE(list.contains(table.TextMatrix(1, 1)));
    EXPECT_TRUE(list.contains(table.TextMatrix(table.Rows() - 1, 1)));
    w.page().optBrowse[1]->setChecked(true);
    w.settle();
    const QString graph = p.printTo("graph.pdf", w.page().cmdBrowse[0]);
    EXPECT_TRUE(graph.contains("Data Browse ("));
    // The summary and the graph: no sample list.
    EXPECT_TRUE(list.contains(QRegularExpression(QStringLiteral("No\\s+Date/Time"))));
    EXPECT_FALSE(graph.contains(QRegularExpression(QStringLiteral("No\\s+Date/Time"))));
    EXPECT_EQ(p.printers.CurrentName(), "Office");
}

TEST(Printing, TheLastCalibrationPagesPrintTakesADataRow) {
    PrintingWindow p;
    testsupport::StoredWindow& w = *p.w;
    w.window->cmdInst_Click(3);
    w.settle();
    platform::FlexGrid& grid = *w.window->lastCalibrationPage->vfgHistory;
    ASSERT_GE(grid.Rows(), 2);
    grid.setRow(0);
    w.window->lastCalibrationPage->cmdLastCal->click();
    EXPECT_TRUE(w.rig.dialogs.saveRequests.empty());  // no print from the title row
    grid.setRow(1);
    const QString text = p.printTo("lastcal.pdf", w.window->lastCalibrationPage->cmdLastCal);
    EXPECT_TRUE(text.contains("QM-73 Data Logger (Last Calibration)"));
    EXPECT_TRUE(text.contains(grid.TextMatrix(1, 1)));
}

// A report and an export propose the folder the last file of either was saved into: the user
// keeps both where the same work is. The settings file keeps that folder for the next start.
TEST(Printing, AReportAndAnExportProposeTheFolderLastSavedIntoAlsoAfterARestart) {
    const testsupport::UserFolders user;
    PrintingWindow p;
    testsupport::StoredWindow& w = *p.w;
    const auto proposed = [&w](QAbstractButton* button, const QString& file = {}) {
        w.rig.dialogs.fileNames = {file};
        button->click();
        w.settle();
        return w.rig.dialogs.saveRequests.back().initialPath;
    };
    w.open(1);
    const QString audit = user.folder("Audit 2024");
    proposed(w.page().cmdBrowse[0], audit + "/list.pdf");
    ASSERT_TRUE(QFileInfo::exists(audit + "/list.pdf"));
    EXPECT_EQ(proposed(w.page().cmdBrowse[2]), audit + "/Sample.csv");
    const QString data = user.folder("Data sets");
    proposed(w.page().cmdBrowse[2], data + "/trend.csv");
    ASSERT_TRUE(QFileInfo::exists(data + "/trend.csv"));
    EXPECT_EQ(proposed(w.page().cmdBrowse[0]), data + "/Report.pdf");

    // The close saves it with the settings; the next run of the program reads it from there.
    w.rig.dialogs.answers = {platform::MsgAnswer::Yes};
    w.window->close();
    EXPECT_TRUE(testsupport::readFile(w.rig.folder.paths().settingsFile())
                    .contains("\r\nSave Folder\t'" + data.toUtf8() + "'\r\n"));
    w.window.reset();
    // A new run knows nothing but what the file keeps.
    core::LastSaveFolder.clear();
    w.start();
    w.window->cmdInst_Click(2);
    w.page().optBrowse[0]->setChecked(true);  // the table, as before: a text export
    w.open(1);
    EXPECT_EQ(proposed(w.page().cmdBrowse[0]), data + "/Report.pdf");
    EXPECT_EQ(proposed(w.page().cmdBrowse[2]), data + "/Sample.csv");
}

}  // namespace
