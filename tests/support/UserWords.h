#pragma once

#include <gtest/gtest.h>

#include <QString>

namespace testsupport {

// Words that the system, the database engine or the print system put in their own messages,
// statements of the program, names of its own files and of its tables: none of them belongs in
// a line or a box the user reads, in either language.
inline void ExpectUserWords(const QString& shown) {
    static const char* const foreign[] = {
        "Permission denied",
        "Read-only file system",
        "database is locked",
        "Unable to",
        "No such file",
        "No space left",
        "Select ",
        "BEGIN",
        "Insert ",
        "sqlite_master",
        "no such table",
        "disk image",
        ".deleted",
        ".part",
        ".ready",
        "Cannot rename",
        "Unauthorized",
        "Password for",
        "Database error",
        "Error opening",
        "Cannot write",
        "Cannot remove",
        "Cannot open",
        "Cannot keep",
        "Is a directory",
        "Directory not empty",
        "Input/output error",
        "File too large",
        "no regular file",
        "could not take its name",
        "did not finish",
        "no new sheet",
        ".tmp",
        ".~QM73-",
        "Log_Head",
        "Interval_Data",
        "Interval_Event",
        "Alarm_Data",
        "cHistory",
        "cLatestHist",
        "Alarm_Event",
        "Trouble_Event",
        "Power_Event",
        "SensorHistory",
    };
    for (const char* word : foreign)
        EXPECT_FALSE(shown.contains(QLatin1String(word), Qt::CaseInsensitive))
            << "\"" << word << "\" in: " << shown.toStdString();
}

}  // namespace testsupport
