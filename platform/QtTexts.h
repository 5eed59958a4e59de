#pragma once

#include "platform/StringTable.h"

namespace platform {

// Qt's own texts that the user sees (the standard buttons of a box: Yes, No, Cancel, OK; the
// texts of Qt's own dialogs) in the program's language: while it is Japanese, Qt's Japanese
// translation, as Qt was installed with it, is in use for them; in English, Qt's own English.
// Qt's reasons of a failed call stay English, as the serial log keeps them. Without an
// application, or where the translation is not installed, Qt's English texts stay.
void UseQtTextsOf(StringTable::Language language);
// Whether Qt's texts are in Japanese now.
bool QtTextsInJapanese();

}  // namespace platform
