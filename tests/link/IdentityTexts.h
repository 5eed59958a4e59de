#pragma once

#include <QString>

namespace identitytest {

// What an "Erase" is refused with when the instrument in the cradle, asked for its serial number
// right before, answers without one, or not in time: never as one taken away.
inline const QString EraseNoSerial =
    "\"Erase\" was not carried out: asked for its serial number right before, the instrument in "
    "the cradle answered without one that could be read, so it does not identify itself. Nothing "
    "was sent. Switch the instrument off and on again, or try another cradle, and ask again once "
    "it has connected.";
inline const QString EraseNotInTime =
    "\"Erase\" was not carried out: asked for its serial number right before, the instrument in "
    "the cradle did not answer in time. Nothing was sent. Check that the instrument is switched "
    "on and sits well in its cradle, and ask again once it has connected.";

}  // namespace identitytest
