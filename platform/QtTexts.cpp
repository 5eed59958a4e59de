#include "platform/QtTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSet>
#include <QTranslator>
#include <memory>

namespace platform {

namespace {

// Qt's texts of what the user sees and works with: the buttons of its boxes and the texts of its
// own dialogs and editing menus. Its other texts (the reasons of a failed file, port or database
// call) stay in Qt's English: they go to the serial log beside the system's and the engine's own
// words, and the user is told the cause in the program's words.
class ShownTexts : public QTranslator {
  public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override {
        static const QSet<QByteArray> shown = {"QPlatformTheme",     "QMessageBox",
                                               "QDialogButtonBox",   "QFileDialog",
                                               "QFileSystemModel",   "QColorDialog",
                                               "QFontDialog",        "QInputDialog",
                                               "QPrintDialog",       "QAbstractPrintDialog",
                                               "QPageSetupWidget",   "QPrintPropertiesWidget",
                                               "QUnixPrintWidget",   "QCupsJobWidget",
                                               "QWidgetTextControl", "QLineEdit",
                                               "QAbstractSpinBox",   "QScrollBar",
                                               "QErrorMessage"};
        if (!context || !shown.contains(QByteArray(context))) return QString();
        return QTranslator::translate(context, sourceText, disambiguation, n);
    }
};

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
    auto japanese = std::make_unique<ShownTexts>();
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
