#include "printing/ReportJob.h"

#include <QDir>
#include <QFileInfo>
#include <memory>

#include "core/ErrorText.h"
#include "core/SaveFolder.h"
#include "core/SerialLog.h"
#include "platform/Causes.h"
#include "platform/StringTable.h"
#include "printing/JobOutput.h"
#include "printing/PrintJob.h"
#include "runtime/RuntimeError.h"

namespace printing {

namespace {

enum Text : int {
    TextReplace = 5307,
    TextReplaceTitle = 5308,
    TextNotPrinted = 5794,
    TextPdfTitle = 5795,
    TextPasswordFor = 5941,
    TextPasswordWrong = 5942,
    TextPasswordTitle = 5943,
    TextCancelledNoPassword = 5944,
    TextCancelledTitle = 5945,
};

}  // namespace

ReportJob::ReportJob(platform::PrinterCatalog& printers, platform::Dialogs& dialogs, Events events)
    : printers_(printers), dialogs_(dialogs), events_(std::move(events)) {}

std::optional<QString> ReportJob::pdfFile() {
    int filterIndex = 1;
    const std::optional<QString> name = dialogs_.saveFileName(
        platform::LoadResText(TextPdfTitle),
        QDir(core::ProposedSaveFolder()).filePath(QStringLiteral("Report.pdf")),
        QStringLiteral("PDF (*.pdf)|*.pdf"), filterIndex);
    if (!name || name->isEmpty()) return std::nullopt;
    QString path = *name;
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
    if (QFileInfo::exists(path) &&
        dialogs_.message(platform::LoadResText(TextReplace),
                         platform::LoadResText(TextReplaceTitle), platform::MsgIcon::Question,
                         platform::MsgButtons::YesNo) != platform::MsgAnswer::Yes)
        return std::nullopt;
    return path;
}

void ReportJob::printOn(int index) {
    const QString device = printers_.DeviceName(index);
    bool cancelled = false;
    const auto notPrinted = [&](const QString& reason) {
        dialogs_.message(platform::LoadResText(TextNotPrinted, {device, reason}), device,
                         platform::MsgIcon::Critical);
    };
    // The pages are painted into memory and written to their file off the window thread once
    // the job is whole; a PDF takes its file's place only then, a printer's spool file goes to
    // the print system only then.
    std::unique_ptr<JobOutput> output;
    std::optional<QString> pdf;
    try {
        if (printers_.isPdf(index)) {
            pdf = pdfFile();
            if (!pdf) return;
            output = JobOutput::pdf(*pdf);
        } else {
            output = JobOutput::spool();
        }
    } catch (const rt::RuntimeError& e) {
        notPrinted(core::ShownCause(e));
        return;
    }
    const auto askPassword = [this, &device,
                              &cancelled](const platform::PrinterCatalog::PasswordQuestion& q) {
        const std::optional<QString> answer = askPrinterPassword(device, q);
        if (!answer) cancelled = true;
        return answer;
    };
    try {
        {
            PrintJob job(printers_.makePrinter(index, output->pagesPath()),
                         [this, index, &output, &askPassword](const QPrinter& p) {
                             return printers_.handOver(index, p, output->write(), askPassword);
                         });
            events_.paint(job);
            job.EndDoc();
        }
        output->commit();
        // The next save dialog opens where this file went, once it is there whole.
        if (pdf) core::RememberSavedFile(*pdf);
    } catch (const rt::RuntimeError& e) {
        // The user who cancelled the password box knows why: the print is told cancelled,
        // not refused.
        if (cancelled) {
            core::LogDetail(e.description());
            dialogs_.message(platform::LoadResText(TextCancelledNoPassword, {device}),
                             platform::LoadResText(TextCancelledTitle),
                             platform::MsgIcon::Information);
        } else {
            notPrinted(core::ShownCause(e));
        }
    }
    // The job's files go off the window thread, whichever way it ended; a failure that leaves
    // this function before here leaves them to the output's own end, in the background.
    output->finish();
}

std::optional<QString> ReportJob::askPrinterPassword(
    const QString& printer, const platform::PrinterCatalog::PasswordQuestion& question) {
    // The print system's own prompt names its host and user in its words: the log keeps it.
    core::LogDetail(question.systemPrompt.trimmed());
    QString prompt = platform::LoadResText(TextPasswordFor, {printer, question.user});
    // Asked again during the job: the print system did not take the password given.
    if (question.attempt > 1)
        prompt = platform::LoadResText(TextPasswordWrong) + QLatin1Char('\n') + prompt;
    return dialogs_.password(prompt, platform::LoadResText(TextPasswordTitle));
}

}  // namespace printing
