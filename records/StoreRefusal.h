#pragma once

// Why the database or the trend store refused to store a record, in two forms: the error's own
// words (the engine's, the system's, a statement), for the serial log; and its cause in words
// the user can act on, for the line that tells the download failed. The cause is found by the
// kind of the error and the cause it has everywhere (platform/Causes.h).

#include <QString>
#include <exception>

namespace records {

struct StoreRefusal {
    QString error;   // what the error says
    QString reason;  // why, as the user is told after "Reason: "
};

StoreRefusal RefusalOf(const std::exception& e);

}  // namespace records
