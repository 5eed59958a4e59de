/*
 * Saves pictures of two Yes/No message boxes and of the Download page's progress lines, once for
 * each language in the table. For each language, a LanguageScope sets the language for one pass of
 * the loop, and every string is loaded inside that pass. The box text and title come from the
 * string table. The progress lines are appended to the status log of a main window started for
 * that language, and the window is sized to 1024x720 before its picture is taken.
 */
#include <gtest/gtest.h>

#include <QMessageBox>
#include <functional>

#include "core/ModMain.h"
#include "platform/StringTable.h"
#include "tests/mainwindow/StartedWindow.h"
#include "tests/support/Pictures.h"

// The questions the program asks in boxes and the progress lines of the Download page, as they
// show in each language: whole on a screen of 1024x720.

using namespace startuptest;

namespace {

// The suffix ends each picture's name, as in "box-replace-file-ja" or "frmMain-progress-lines-en".
const std::pair<platform::StringTable::Language, const char*> Languages[] = {
    {platform::StringTable::Language::English, "en"},
    {platform::StringTable::Language::Japanese, "ja"},
};

}  // namespace

TEST(MessagePictures, QuestionsInTheirBoxesInEachLanguage) {
    const struct {
        const char* name;
        // This is a function rather than a QString because the cases array is built before the
        // loop, so loading the text then would use the language that was current before any scope
        // was set.
        std::function<QString()> text;
        // This is a string table number, loaded inside the language scope just as the text is.
        int title;
        QMessageBox::Icon icon;
    } cases[] = {
        {"delete-calibration-history", [] { return platform::LoadResText(5357, {"A12"}); }, 5358,
         QMessageBox::Information},
        {"replace-file", [] { return platform::LoadResText(5307); }, 5308, QMessageBox::Question},
    };
    for (const auto& [language, suffix] : Languages) {
        const testsupport::LanguageScope scope(language);
        for (const auto& c : cases) {
            // Names the case and the language in any failure reported while saving its picture.
            SCOPED_TRACE(std::string(c.name) + " " + suffix);
            testsupport::saveBoxPicture(c.text(), platform::LoadResText(c.title), c.icon,
                                        QStringLiteral("box-%1-%2").arg(c.name, suffix),
                                        QMessageBox::Yes | QMessageBox::No);
        }
    }
}

// The lines of a connection tried again and of a dump list read from the instrument.
TEST(MessagePictures, ProgressLinesOnTheDownloadPageInEachLanguage) {
    const QString now = QStringLiteral("2026/05/14 10:21:07");
    for (const auto& [language, suffix] : Languages) {
        const testsupport::LanguageScope scope(language);
        // The window is built inside the scope, so it is started again for each language.
        StartedWindow s([](WindowRig& rig) { rig.finder.ports = {{"/dev/ttyUSB0", "", "COM1"}}; });
        download::StatusLog log = s.window->downloadPage->statusLog();
        for (const QString& line :
             {platform::LoadResText(5412, {1}), platform::LoadResText(5412, {2}),
              platform::LoadResText(5463, {now}), platform::LoadResText(5464, {now})})
            log.append(line, ColorStatusProgress);
        s.window->resize(1024, 720);
        // Lets pending events run, so the resize and the new log lines are drawn before the
        // picture is saved.
        settle();
        testsupport::savePicture(*s.window,
                                 QStringLiteral("frmMain-progress-lines-") + QLatin1String(suffix));
    }
}
