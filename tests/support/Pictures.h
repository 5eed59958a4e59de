#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>
#include <QWidget>
#include <memory>

#include "platform/StringTable.h"
#include "platform/gui/QtDialogs.h"

namespace testsupport {

// Saves a picture of a window under the build folder, to be looked at.
inline void savePicture(QWidget& window, const QString& name) {
    const QString folder = QCoreApplication::applicationDirPath() + "/pictures";
    QDir().mkpath(folder);
    EXPECT_TRUE(window.grab().save(folder + "/" + name + ".png")) << name.toStdString();
}

// Saves a picture of a message box as it shows on screen (the box that the scripted dialogs
// were asked for), laid out as on a screen of 1024x720.
inline void saveBoxPicture(const QString& text, const QString& title, QMessageBox::Icon icon,
                           const QString& name,
                           QMessageBox::StandardButtons buttons = QMessageBox::Ok) {
    QWidget screen;
    screen.resize(1024, 720);
    const std::unique_ptr<QMessageBox> box =
        platform::MakeMessageBox(icon, title, text, buttons, &screen);
    box->show();
    QCoreApplication::processEvents();
    EXPECT_LE(box->height(), 720) << name.toStdString();
    EXPECT_LE(box->width(), 1024) << name.toStdString();
    savePicture(*box, name);
    box->hide();
}

// The program's texts in one language for a scope; English again after it.
class LanguageScope {
  public:
    explicit LanguageScope(platform::StringTable::Language language) {
        platform::StringTable::selectLanguage(language);
    }
    ~LanguageScope() {
        platform::StringTable::selectLanguage(platform::StringTable::Language::English);
    }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;
};

}  // namespace testsupport
