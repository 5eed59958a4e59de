#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "graph/GraphSurface.h"
#include "platform/Dialogs.h"
#include "platform/gui/PrinterCatalog.h"

namespace printing {

// One report printed on an entry of the printer catalogue, from the first question to the last
// word. The PDF entry asks for its file first: "Report.pdf" proposed in the folder last saved
// into, ".pdf" added to a name without an ending, an existing file replaced only when the user
// says so, nothing painted when the user cancels. The pages are painted into memory and written
// off the window thread once the job is whole (printing/JobOutput.h): a PDF takes its file's
// place only then, a printer's spool file goes to the print system only then. The print
// system's password box speaks the program's words. A job that fails is told in a box with its
// cause and nothing of it is kept; one the user cancelled in the password box is told
// cancelled, not refused.
class ReportJob {
  public:
    // What the job asks of its owner.
    struct Events {
        // The report painted on the job's pages, from the top of its first sheet.
        std::function<void(graph::GraphSurface& pages)> paint;
    };

    ReportJob(platform::PrinterCatalog& printers, platform::Dialogs& dialogs, Events events);

    // Prints on the catalogue's entry `index`.
    void printOn(int index);

  private:
    // The PDF file an entry writes to: asked for; nullopt when the user cancels.
    std::optional<QString> pdfFile();
    // The password box of the print system, in the program's words: which printer asks for
    // whose password, and that the one given was not correct when it asks again.
    std::optional<QString> askPrinterPassword(
        const QString& printer, const platform::PrinterCatalog::PasswordQuestion& question);

    platform::PrinterCatalog& printers_;
    platform::Dialogs& dialogs_;
    Events events_;
};

}  // namespace printing
