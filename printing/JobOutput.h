#pragma once

#include <QString>
#include <memory>

#include "platform/FileReplacement.h"
#include "platform/MemoryFile.h"
#include "platform/OffWindowFile.h"

namespace printing {

// Where a print job's pages go. The printer writes its document into memory, so that the pages
// painted on the window thread never wait for a disk; the finished document is then written off
// the window thread while the window's events go on: a PDF into its temporary file beside the
// file the user named, synced and renamed into place only once it is whole (a failure, a kill
// or a power cut leaves the file as it was); a printer's job into its spool file in the
// temporary folder, readable by the user alone, until the print system takes it. Either
// temporary file is one of the program's own, made before the pages are: what a killed job left
// goes with the next job. Every step on the disk, the making of the temporary file and its
// removal included, is taken off the window thread: a disk that hangs never freezes the window
// at a job's start or end.
class JobOutput {
  public:
    // Into the PDF file `file`; into a printer's spool file. Raise error 75 with the system's
    // reason when the temporary file cannot be made.
    static std::unique_ptr<JobOutput> pdf(const QString& file);
    static std::unique_ptr<JobOutput> spool();
    // What finish() was not called for goes in the background, not waited for.
    ~JobOutput();
    JobOutput(const JobOutput&) = delete;
    JobOutput& operator=(const JobOutput&) = delete;

    // Where the printer writes the document: in memory.
    const QString& pagesPath() const { return pages_.path(); }
    // Writes the finished document whole into the temporary or spool file, and gives that
    // file. Raises error 75 in the user's words when it could not be written whole (the
    // system's own words go to the serial log); the file is then as it was.
    QString write();
    // Puts the PDF in place: synced, renamed over the file, the folder synced. Raises error 75
    // with the system's reason, the file as it was. Nothing for a spool file.
    void commit();
    // Ends the job's files once the job has ended, however it ended: the spool file, or the
    // temporary file of a PDF not put in place, is removed (a removal that fails is logged).
    // Raises only the failure of a handler run while the window waited, once they are gone.
    void finish();

  private:
    JobOutput() = default;

    platform::MemoryFile pages_;
    platform::OffWindowFile<platform::FileReplacement> pdf_;
    platform::OffWindowFile<platform::OwnTemporaryFile> spool_;
};

}  // namespace printing
