#include <gtest/gtest.h>

#include <QFile>
#include <QMessageBox>
#include <QPushButton>

#include "platform/QtTexts.h"
#include "platform/StringTable.h"
#include "tests/support/Pictures.h"

using platform::StringTable;

// A box's standard buttons speak the program's language, switched either way at any time.
TEST(QtTexts, TheStandardButtonsOfABoxFollowTheProgramsLanguage) {
    const struct {
        StringTable::Language language;
        const char* yes;
        const char* no;
        const char* cancel;
    } cases[] = {
        {StringTable::Language::Japanese, "はい", "いいえ", "キャンセル"},
        {StringTable::Language::English, "Yes", "No", "Cancel"},
        {StringTable::Language::Japanese, "はい", "いいえ", "キャンセル"},
    };
    for (const auto& c : cases) {
        const testsupport::LanguageScope scope(c.language);
        EXPECT_EQ(platform::QtTextsInJapanese(), c.language == StringTable::Language::Japanese);
        QMessageBox box(QMessageBox::Question, "QM-73", "?",
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_TRUE(box.button(QMessageBox::Yes)->text().contains(QString::fromUtf8(c.yes)));
        EXPECT_TRUE(box.button(QMessageBox::No)->text().contains(QString::fromUtf8(c.no)));
        EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().contains(QString::fromUtf8(c.cancel)));
    }
    EXPECT_FALSE(platform::QtTextsInJapanese());
}

// Qt's reasons of a failed call stay in its English in either language: the serial log keeps
// them beside the system's and the engine's own words.
TEST(QtTexts, QtsReasonsOfAFailureStayEnglish) {
    const testsupport::LanguageScope scope(StringTable::Language::Japanese);
    QFile missing(QStringLiteral("/nonexistent-folder/QM73.ini"));
    EXPECT_FALSE(missing.open(QIODevice::ReadOnly));
    EXPECT_EQ(missing.errorString(), "No such file or directory");
}

// The questions the program asks with Qt's own buttons, as they show in each language.
TEST(QtTexts, PicturesOfTheQuestionsWithTheirButtons) {
    for (const auto& [language, suffix] : {std::pair{StringTable::Language::English, "en"},
                                           std::pair{StringTable::Language::Japanese, "ja"}}) {
        const testsupport::LanguageScope scope(language);
        testsupport::saveBoxPicture(platform::LoadResText(5373), "QM-73", QMessageBox::Question,
                                    QStringLiteral("box-end-question-%1").arg(suffix),
                                    QMessageBox::Yes | QMessageBox::No);
        testsupport::saveBoxPicture(platform::LoadResText(5339), platform::LoadResText(5340),
                                    QMessageBox::Question,
                                    QStringLiteral("box-delete-folder-question-%1").arg(suffix),
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    }
}
