#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

#include "link/InstrumentTarget.h"
#include "tests/link/ReadHost.h"
#include "tests/support/EndToEndHost.h"

// A new serial number goes only to the instrument meant: right before it is written, and with
// every question after, the instrument in the cradle gives its user ID and sensor ID, then its
// serial number, held against those the settings read whole from the instrument meant. Another
// instrument with the same serial number (a lookalike) gets nothing; one that took the new number
// is found after it. Each account names the numbers as they are: the one the instrument meant
// goes by, and the one the instrument in the cradle gave.

using comm::CradleAnswer;
using comm::InstrumentTarget;
using testsupport::EndToEndHost;
using testsupport::FakeQM73;

namespace {

const QString SerialA = "SN000001";
const QString SerialB = "QM73-000456";
const QString SerialNew = "SN999999";

// Another instrument that gives `serial`, with its own user ID.
FakeQM73 other(const QString& serial) {
    FakeQM73 f = FakeQM73::Another();
    f.serial = serial;
    return f;
}

// A connected host whose instrument's settings were read whole; the Set page's Update of the
// serial number (and the user ID) meant for that instrument.
struct Host : linktest::ReadHost {
    // Puts `next` in the cradle (its lines on) as the `nth` request `body` reaches it.
    void swapAt(const QString& body, int nth, FakeQM73 next) {
        port.engine.responder = [this, body, nth, next, seen = 0](const QString& request) mutable {
            if (request.startsWith(body) && ++seen == nth) fake = next;
            return fake.answer(request);
        };
    }
};

const QString PutBack =
    "Put the instrument it was meant for (serial number %1) back in its "
    "cradle and ask again once it has connected.";

}  // namespace

// A lookalike put in the cradle before the write is refused before the new serial number goes
// out; one that took it is found by the question after it; another put in after the write, or
// while a question is asked, is told by the serial number it gave, and the instrument meant by
// the new one it goes by.
TEST(SerialNumberWrite, GoesOnlyToTheInstrumentMeantAndIsToldAsIs) {
    struct Case {
        const char* name;
        bool userID;     // the user ID is written first
        QString swapAt;  // the request the other instrument is put in at ("": none)
        int nth;         // counted from the first request of the command
        QString serial;  // the other instrument's serial number
        bool written;    // "IN,W" went out
        CradleAnswer::Kind found;
        QString told;
    };
    const QString head = "\"Update\" was cut short: ";
    const QString lookalikeBefore =
        "asked again for its user ID, sensor ID and serial number, the instrument in the cradle "
        "gave the serial number of the instrument it was meant for (" +
        SerialA + "), but another user ID or sensor ID: it is another instrument.";
    const QString serialInGap =
        " Sent after that instrument last answered, the serial number "
        "may have reached it or the instrument now in the cradle. "
        "Nothing more was sent. ";
    const std::vector<Case> cases = {
        {"the instrument meant throughout", false, "", 0, "", true, CradleAnswer::Meant, ""},
        {"the instrument meant, its user ID written first", true, "", 0, "", true,
         CradleAnswer::Meant, ""},
        {"a lookalike put in right before the write", false, "XK,R,", 1, SerialA, false,
         CradleAnswer::Lookalike,
         "\"Update\" was not carried out: asked right before for its user ID, sensor ID and "
         "serial number, the instrument in the cradle gave the serial number of the instrument "
         "it was meant for (" +
             SerialA +
             "), but another user ID or sensor ID: it is another instrument. Nothing was sent. " +
             PutBack.arg(SerialA)},
        {"a lookalike put in after the user ID was written", true, "XK,R,", 1, SerialA, false,
         CradleAnswer::Lookalike,
         head + lookalikeBefore +
             " Sent after that instrument last answered, the user ID may have reached it or the "
             "instrument now in the cradle. Nothing more was sent. " +
             PutBack.arg(SerialA)},
        {"a lookalike that took the new number", false, "IN,W,", 1, SerialA, true,
         CradleAnswer::Lookalike,
         head +
             "asked again for its serial number after the new one was written, the instrument "
             "in the cradle gave it (" +
             SerialNew +
             "), but its user ID or sensor ID is not that of the instrument it was meant for "
             "(serial number " +
             SerialA + " before): it is another instrument." + serialInGap + PutBack.arg(SerialA)},
        {"another put in after the write", false, "XK,R,", 2, SerialB, true, CradleAnswer::Another,
         head + "asked again for its serial number, the instrument in the cradle gave " + SerialB +
             ", not the serial number of the instrument it was meant for (" + SerialNew + ")." +
             serialInGap + PutBack.arg(SerialNew)},
        {"one with the number it had before, put in after the write", false, "XK,R,", 2, SerialA,
         true, CradleAnswer::Another,
         head + "asked again for its serial number, the instrument in the cradle gave " + SerialA +
             ", not the serial number of the instrument it was meant for (" + SerialNew + ")." +
             serialInGap + PutBack.arg(SerialNew)},
        {"another put in between the IDs and the serial number", false, "IN,R,", 3, SerialB, true,
         CradleAnswer::Another,
         head + "asked again for its serial number, the instrument in the cradle gave " + SerialB +
             ", not the serial number of the instrument it was meant for (" + SerialNew + ")." +
             serialInGap + PutBack.arg(SerialNew)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host host;
        InstrumentTarget target(host.link, host.link.Identity(), InstrumentTarget::Meant::Connected,
                                &host.instrument);
        if (!c.swapAt.isEmpty()) host.swapAt(c.swapAt, c.nth, other(c.serial));
        if (c.userID) host.instrument.setUserID("NEWUSER");
        host.instrument.setSerialNo(SerialNew);
        const bool done = host.link.SetInstrument(host.instrument);
        const QStringList sent = host.sent();
        EXPECT_EQ(!sent.filter(QRegularExpression("^IN,W,")).isEmpty(), c.written)
            << sent.join(' ').toStdString();
        if (c.found == CradleAnswer::Meant) {
            EXPECT_TRUE(done);
            EXPECT_FALSE(target.refused());
            EXPECT_EQ(host.fake.serial, SerialNew);
            EXPECT_EQ(host.fake.user, c.userID ? "NEWUSER" : "USER01");
            continue;
        }
        EXPECT_FALSE(done);
        EXPECT_TRUE(target.refused());
        EXPECT_EQ(host.link.LastAnswer().kind, c.found);
        // A lookalike in the cradle before the write keeps its own serial number.
        if (!c.written) {
            EXPECT_EQ(host.fake.serial, SerialA);
        }
        EXPECT_EQ(target.refusal("Update", 1), c.told);
    }
}
