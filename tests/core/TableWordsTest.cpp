// The program's tables as the user knows them: by the stored data they keep.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "core/Schema.h"
#include "platform/StringTable.h"
#include "platform/TableWords.h"
#include "tests/support/Pictures.h"

namespace {

QStringList schemaTables() {
    static const QRegularExpression name(QStringLiteral("^Create Table (\\w+)"));
    QStringList tables;
    for (const QString& statement : core::CreateTableStatements())
        tables << name.match(statement).captured(1);
    return tables;
}

}  // namespace

// Every table the schema makes is told by what it keeps, in each language: never by its name,
// and no two alike, so that a message that names one says which stored data it means.
TEST(TableWords, EveryTableOfTheSchemaIsToldByTheStoredDataItKeeps) {
    const QStringList tables = schemaTables();
    ASSERT_EQ(tables.size(), 10);
    for (const auto language :
         {platform::StringTable::Language::English, platform::StringTable::Language::Japanese}) {
        const testsupport::LanguageScope scope(language);
        QSet<QString> words;
        for (const QString& table : tables) {
            SCOPED_TRACE(table.toStdString());
            const QString told = platform::StoredDataOf(table);
            EXPECT_FALSE(told.isEmpty());
            EXPECT_FALSE(told.contains(table, Qt::CaseInsensitive)) << told.toStdString();
            EXPECT_FALSE(told.contains('_')) << told.toStdString();
            EXPECT_EQ(platform::StoredDataOf(table.toUpper()), told);
            words << told;
        }
        EXPECT_EQ(words.size(), tables.size());
    }
    // A table that is not the program's keeps its name.
    EXPECT_EQ(platform::StoredDataOf(QStringLiteral("Notes")), QStringLiteral("Notes"));
}
