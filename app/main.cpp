// The program: the application with its name, its faces and its language; the rest is the run
// (app/Program), with the system's own parts, whose status is the process's.
#include <QApplication>

#include "app/Program.h"
#include "platform/EventPump.h"
#include "platform/StringTable.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/QtDialogs.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QM73"));
    platform::PreferProportionalJapanese(QApplication::font().family());
    // The texts in the user's language, Qt's own (its boxes' buttons) with the program's.
    platform::StringTable::selectLanguage(platform::StringTable::systemLanguage());

    platform::QtDialogs dialogs;
    platform::QtEventPump pump;
    return app::RunProgram(app::ProgramParts(dialogs, pump, QApplication::arguments().mid(1)));
}
