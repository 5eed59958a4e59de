#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QPrinter>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

// The printers a report can go to, as the Printers collection and the current Printer of the
// original platform: the system's printers and one entry that writes a PDF file. Entries are
// told apart by their device name; the current printer is kept by name.
class PrinterCatalog {
  public:
    struct Entry {
        QString name;
        bool pdf = false;  // writes a PDF file (A4 portrait) instead of going to a printer
    };

    // The name of the entry that writes a PDF file, in the program's language: the system's
    // printers keep their own names.
    static QString PdfName();
    // The process-wide catalogue of the system's printers; its current printer starts as the
    // system's default printer, or the PDF entry when the system has none.
    static PrinterCatalog& system();

    PrinterCatalog(std::vector<Entry> entries, const QString& current);

    // The system's printers read again (a printer added or removed meanwhile), and the PDF
    // entry named in the language of now.
    void refresh();
    int Count() const { return static_cast<int>(entries_.size()); }
    QString DeviceName(int index) const;
    bool isPdf(int index) const;
    // The current printer's name ("" when there is none).
    QString CurrentName() const { return current_; }
    // The current printer's entry, or -1 when it is not listed.
    int currentIndex() const;
    // Makes the entry current; an index outside the list changes nothing.
    void setCurrent(int index);
    // Makes the entry of that name current again; a name no longer listed changes nothing.
    void restoreCurrent(const QString& name);
    // The paper of an entry (the printer's default, A4 portrait for the PDF entry), in
    // twips, and its printable area within it.
    QPageLayout pageLayout(int index) const;
    // A printer for the entry: 600 dots per inch, portrait, one copy, its default paper. The
    // pages go into `file` as a PDF document (a system printer's own engine writes the job so);
    // written where it is kept, handOver checks it and gives a printer's job to the print system.
    std::unique_ptr<QPrinter> makePrinter(int index, const QString& file) const;
    // What the print system asks a password for: its user, how many times it has asked during
    // the job (a second time when the password given was not accepted), and its own prompt
    // (in its words, for the program's log).
    struct PasswordQuestion {
        QString user;
        int attempt = 1;
        QString systemPrompt;
    };
    // Asked when the print system wants a password: the user's answer, or nullopt when the user
    // cancels.
    using PasswordPrompt = std::function<std::optional<QString>(const PasswordQuestion&)>;
    // Ends a job whose pages `printer` (made by makePrinter for the entry) has finished and
    // that were written into `document`: the document is checked whole and a system printer's
    // job goes to the print system, with the options of the printer (an instance's own among
    // them) and the paper and sides of the job. Both run off the window thread, the print
    // system with the window thread's settings of it (its server, user, encryption) and
    // `prompt` for a password. The reason when the print system refused the job or the
    // document was not written whole; nothing when the job was taken (the PDF entry's: when
    // its document is whole).
    std::optional<QString> handOver(int index, const QPrinter& printer, const QString& document,
                                    const PasswordPrompt& prompt = {}) const;

    // What the print system answered to a job: its number (above 0), or its reason for
    // refusing the job.
    struct Submission {
        int job = 0;
        QString refusal;
    };
    using Options = std::vector<std::pair<QByteArray, QByteArray>>;
    // Gives a spooled document to the print system for a printer, with the job's title and
    // options. Runs off the window thread, with the window thread's settings of the print
    // system in force.
    using Submitter = std::function<Submission(const QString& printer, const QString& file,
                                               const QString& title, const Options& options)>;
    // The print system's scheduler (CUPS) takes the jobs unless another submitter is set.
    void setSubmitter(Submitter submit) { submit_ = std::move(submit); }

  private:
    bool system_ = false;
    std::vector<Entry> entries_;
    QString current_;
    Submitter submit_;
};

}  // namespace platform
