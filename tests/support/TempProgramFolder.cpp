/*
 * Makes a fresh temporary program folder for one test, and lets the log writer finish before
 * removing it.
 */
#include "tests/support/TempProgramFolder.h"

#include "core/LogWriter.h"

namespace testsupport {

// paths_ is built from dir_.path(), so dir_ must stay declared before paths_ to be constructed
// first.
TempProgramFolder::TempProgramFolder() : paths_(dir_.path()) {}

TempProgramFolder::~TempProgramFolder() {
    core::LogWriter& writer = core::LogWriter::instance();
    // The destructor body runs before dir_ is removed, so everything the log writer was handed is
    // written while the folder still exists.
    writer.waitFor(writer.handedOn());
}

}  // namespace testsupport
