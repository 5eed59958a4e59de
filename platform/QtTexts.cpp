#include "platform/QtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <memory>

namespace platform {

namespace {

// The translation in use, installed on the application.
std::unique_ptr<QTranslator>& installed() {
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

}  // namespace

void UseQtTextsOf(StringTable::Language language) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) return;
    std::unique_ptr<QTranslator>& translator = installed();
    if (translator) {
        QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }
    if (language != StringTable::Language::Japanese) return;
    auto japanese = std::make_unique<QTranslator>();
    if (!japanese->load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qWarning("Qt's Japanese texts are not installed: its boxes' buttons stay in English");
        return;
    }
    QCoreApplication::installTranslator(japanese.get());
    translator = std::move(japanese);
}

bool QtTextsInJapanese() {
    return installed() != nullptr;
}

}  // namespace platform
