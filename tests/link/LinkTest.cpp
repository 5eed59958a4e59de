/*
 * Tests the link against a fake instrument on an in-process port, with time moving only through
 * LinkRig's ticks. Most tests connect first, which runs the "RC,R," then "IN,R," sequence, then
 * change the fake engine's responder or its per-answer faults. They start an exchange by setting a
 * status before calling DataSend, then check Status, LinkState, the request bodies the engine
 * recorded and the serial log. settle() runs the queued events, so an exchange the instrument
 * answers at once is over before the checks. Exchanges that wait on a late or missing answer need
 * tick() to move on.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "core/SerialLog.h"
#include "link/Frame.h"
#include "link/LinkModule.h"
#include "runtime/RuntimeError.h"
#include "tests/link/LinkRig.h"

using comm::uclVyif;
using testsupport::Fault;
using testsupport::LinkRig;

namespace {

// Answers "YA,R," with the given blocks (a multi-block read that stores nothing).
testsupport::FakeInstrumentEngine::Responder blocks(QStringList bodies) {
    // Keeps the model query answered and returns nullopt for every other body, which leaves those
    // requests unanswered. The blocks list is captured by value, so the responder holds its own
    // copy.
    return [bodies](const QString& body) -> std::optional<QStringList> {
        if (body == "RC,R,") return QStringList{"RC,R,QM-73"};
        if (body == "YA,R,") return bodies;
        return std::nullopt;
    };
}

// The status is set before the send, so the link treats the answers as a multi-block read.
// settle() then runs the whole block-by-block exchange with no ticks, so callers can check Status
// straight away.
void startMultiBlockRead(LinkRig& rig) {
    rig.link.setStatus(uclVyif::StatusMultiRead);
    rig.link.DataSend(comm::BuildFrame("YA,R,", comm::EOT), true);
    LinkRig::settle();
}

}  // namespace

// ReadProperties with an empty map leaves these defaults: 9600,n,8,1 on port 4, both lines off,
// enabled, status and link state 0.
TEST(Link, PropertiesAfterConstruction) {
    LinkRig rig;
    EXPECT_EQ(rig.link.Settings(), "9600,n,8,1");
    EXPECT_EQ(rig.link.CommPort(), 4);
    EXPECT_FALSE(rig.link.DTREnable());
    EXPECT_FALSE(rig.link.RTSEnable());
    EXPECT_TRUE(rig.link.Enabled());
    EXPECT_EQ(rig.link.Status(), 0);
    EXPECT_EQ(rig.link.LinkState(), 0);
    EXPECT_FALSE(rig.link.Connected());
    rig.link.setTimeout(3);
    EXPECT_EQ(rig.link.Timeout(), 3);
    // An out-of-range time-out throws and keeps the value set before it.
    EXPECT_THROW(rig.link.setTimeout(3277), rt::RuntimeError);
    EXPECT_EQ(rig.link.Timeout(), 3);
    // Index 5 is rejected and index 4 is taken, so the factor table ends at 4.
    EXPECT_THROW(rig.link.setFactCal(5, 1), rt::RuntimeError);
    rig.link.setFactCal(4, 2.5f);
    EXPECT_EQ(rig.link.FactCal(4), 2.5f);
    const QVariantMap bag = rig.link.WriteProperties();
    EXPECT_EQ(bag.value("Settings").toString(), "9600,n,8,1");
    EXPECT_EQ(bag.value("CommPort").toInt(), 4);
}

// While the infrared side owns the link, Settings reads through to it. The port number still goes
// to the serial port, and setSerialComm(true) brings back the serial port's settings.
TEST(Link, InfraredLinkTakesThePassThroughProperties) {
    LinkRig rig;
    rig.infrared.ownLink = true;
    rig.infrared.setSettings("57600,n,8,1");
    EXPECT_EQ(rig.link.Settings(), "57600,n,8,1");
    rig.link.setCommPort(7);  // always the serial port's
    EXPECT_EQ(rig.port.commPort(), 7);
    rig.link.setSerialComm(true);
    EXPECT_EQ(rig.link.Settings(), "9600,n,8,1");
}

// Two ticks connect: the first sees the lines, and the second sends the request and gets its
// answer. Link state 3 is the connected state these tests check for.
TEST(Link, ConnectsWhenTheLinesComeOn) {
    LinkRig rig;
    rig.connect();
    EXPECT_EQ(rig.link.LinkState(), 3);
    EXPECT_TRUE(rig.link.Connected());
    EXPECT_EQ(rig.link.Status(), uclVyif::StatusDone);
    EXPECT_EQ(rig.onConnect, 1);
    // The instrument is asked for its serial number before it counts as connected.
    EXPECT_EQ(rig.port.engine.requests, (QStringList{"RC,R,", "IN,R,"}));
    EXPECT_EQ(rig.link.Identity().connection, 1);
    EXPECT_EQ(rig.link.Identity().serialNo, "SN000001");
    EXPECT_TRUE(comm::AnswerSeen);
}

// With nothing answering and retry 3, t counts from 0 after the tick that sees the lines. Each
// attempt takes 13 ticks: the request at 0, the port closed at 11, reopened at 12, and the next
// request at 13. After the third attempt the port closes at 37 and reopens at 38, still in link
// state 2. At 39 the link gives up: state and status return to 0 and one alarm is raised.
TEST(Link, ConnectAttemptsAreThirteenTicksApart) {
    LinkRig rig(3);
    rig.port.engine.responder = [](const QString&) { return std::nullopt; };
    rig.link.setPortOpen(true);
    rig.tick();  // the lines are seen
    std::vector<int> sends, closes, opens;
    int lastRequests = 0, lastCloses = 0, lastOpens = rig.port.opens;
    for (int t = 0; t <= 40; ++t) {
        rig.tick();
        if (rig.port.engine.requests.size() != lastRequests) sends.push_back(t);
        if (rig.port.closes != lastCloses) closes.push_back(t);
        if (rig.port.opens != lastOpens) opens.push_back(t);
        lastRequests = rig.port.engine.requests.size();
        lastCloses = rig.port.closes;
        lastOpens = rig.port.opens;
        if (t == 38) {
            EXPECT_EQ(rig.link.LinkState(), 2);
        }
        if (t == 39) {
            EXPECT_EQ(rig.link.LinkState(), 0);
            EXPECT_EQ(rig.link.Status(), 0);
            EXPECT_EQ(rig.alarmMessages,
                      QStringList{"QM-73 No Response. Check Port,Cable And Power.\r\n"});
        }
    }
    // Three attempts for retry 3, and none of them counts as a connect retry.
    EXPECT_EQ(sends, (std::vector<int>{0, 13, 26}));
    EXPECT_EQ(closes, (std::vector<int>{11, 24, 37}));
    EXPECT_EQ(opens, (std::vector<int>{12, 25, 38}));
    EXPECT_TRUE(rig.connectRetries.empty());
    EXPECT_EQ(rig.alarmMessages.size(), 1);  // the link stays quiet afterwards
}

// 1 + 13 * 10 ticks give ten silent attempts. ConnectRetry is raised twice, numbered 1 and 2, one
// for each fifth attempt.
TEST(Link, ConnectRetryEveryFifthAttempt) {
    LinkRig rig(10);
    rig.port.engine.responder = [](const QString&) { return std::nullopt; };
    rig.link.setPortOpen(true);
    rig.tick(1 + 13 * 10);
    EXPECT_EQ(rig.connectRetries, (std::vector<int16_t>{1, 2}));
    EXPECT_EQ(rig.port.engine.requests.size(), 10);
}

// The model answer is checked: "QM-70" in place of "QM-73" never reaches link state 3, and
// OnConnect is never raised.
TEST(Link, ConnectAnswerOfAnotherModelDoesNotConnect) {
    LinkRig rig(1);
    rig.port.engine.responder = [](const QString&) {
        return std::optional<QStringList>(QStringList{"RC,R,QM-70"});
    };
    rig.connect();
    EXPECT_NE(rig.link.LinkState(), 3);
    EXPECT_EQ(rig.onConnect, 0);
}

// Only the model query is answered, so "VP,R," waits. With time-out 3 it goes out again on the
// 31st tick. With retry 3 that makes one send plus three resends, six requests counting the
// connect's two. After that the exchange fails and AnswerSeen is lowered.
TEST(Link, RequestIsResentOnThe31stTick) {
    LinkRig rig(3, 3);
    rig.connect();
    rig.port.engine.responder = [](const QString& body) -> std::optional<QStringList> {
        return body == "RC,R," ? std::optional<QStringList>(QStringList{"RC,R,QM-73"})
                               : std::nullopt;
    };
    rig.link.setStatus(uclVyif::StatusSingleRead);
    rig.link.DataSend(comm::BuildFrame("VP,R,", comm::EOT), true);
    rig.tick(30);
    EXPECT_EQ(rig.port.engine.requests.size(), 3);
    rig.tick();
    EXPECT_EQ(rig.port.engine.requests.size(), 4);
    EXPECT_EQ(rig.port.engine.requests.last(), "VP,R,");
    // After three resends the request has failed.
    rig.tick(31 * 3);
    EXPECT_EQ(rig.port.engine.requests.size(), 6);
    EXPECT_EQ(rig.link.Status(), uclVyif::StatusFailed);
    EXPECT_FALSE(comm::AnswerSeen);
}

// Three blocks bring two acknowledgements. The engine records each acknowledgement as a request
// body. The third block ends the exchange without one.
TEST(Link, MultiBlockReadIsAcknowledgedBlockByBlock) {
    LinkRig rig;
    rig.connect();
    rig.port.engine.responder = blocks({"YA,R,1", "YA,R,2", "YA,R,3"});
    startMultiBlockRead(rig);
    EXPECT_EQ(rig.link.Status(), uclVyif::StatusDone);
    EXPECT_EQ(rig.port.engine.requests,
              (QStringList{"RC,R,", "IN,R,", "YA,R,", "YA,R,[ACK]", "YA,R,[ACK]"}));
}

// Split delivers the first block in pieces. The log shows that block read once, so the pieces are
// joined before the frame is parsed.
TEST(Link, BlockSplitInPiecesIsParsedOnce) {
    LinkRig rig;
    rig.connect();
    rig.port.engine.responder = blocks({"YA,R,1,2,3,4,5,6,7,8", "YA,R,9"});
    rig.port.engine.faults = {{Fault::Split, 4}};
    startMultiBlockRead(rig);
    EXPECT_EQ(rig.link.Status(), uclVyif::StatusDone);
    EXPECT_EQ(rig.port.engine.requests, (QStringList{"RC,R,", "IN,R,", "YA,R,", "YA,R,[ACK]"}));
    EXPECT_EQ(rig.logLines().filter(QRegularExpression(" R : \\[STX\\]0001YA,R,1,")).size(), 1);
}

// Faults apply to answers in order. The second block fails its checksum and is asked for again
// with NAK. The fault list is then used up, so the answer to the NAK arrives whole and the read
// completes.
TEST(Link, BadBlockIsAskedForAgain) {
    LinkRig rig;
    rig.connect();
    rig.port.engine.responder = blocks({"YA,R,1", "YA,R,2"});
    rig.port.engine.faults = {{Fault::None}, {Fault::BadChecksum}};
    startMultiBlockRead(rig);
    EXPECT_EQ(rig.link.Status(), uclVyif::StatusDone);
    EXPECT_EQ(rig.port.engine.requests,
              (QStringList{"RC,R,", "IN,R,", "YA,R,", "YA,R,[ACK]", "YA,R,[NAK]"}));
    EXPECT_TRUE(rig.logLines().filter("<<< Check SUM error >>>").size() == 1);
}

// Retry 2 allows two NAKs. The third bad answer fails the exchange without a further request.
TEST(Link, RetryLimitFailsTheExchange) {
    LinkRig rig(2);
    rig.connect();
    rig.port.engine.responder = blocks({"YA,R,1"});
    rig.port.engine.faults = {{Fault::BadChecksum}, {Fault::BadChecksum}, {Fault::BadChecksum}};
    startMultiBlockRead(rig);
    EXPECT_EQ(rig.link.Status(), uclVyif::StatusFailed);
    EXPECT_EQ(rig.port.engine.requests,
              (QStringList{"RC,R,", "IN,R,", "YA,R,", "YA,R,[NAK]", "YA,R,[NAK]"}));
}

// On a single read, garbage gets the same request sent again, not a NAK.
TEST(Link, BadAnswerToASingleReadResendsTheRequest) {
    LinkRig rig;
    rig.connect();
    rig.port.engine.responder = [](const QString& body) -> std::optional<QStringList> {
        if (body == "YB,R,") return QStringList{"YB,R,1"};
        return std::nullopt;
    };
    rig.port.engine.faults = {{Fault::Garbage}};
    rig.link.setStatus(uclVyif::StatusSingleRead);
    rig.link.DataSend(comm::BuildFrame("YB,R,", comm::EOT), true);
    LinkRig::settle();
    EXPECT_EQ(rig.link.Status(), uclVyif::StatusDone);
    EXPECT_EQ(rig.port.engine.requests, (QStringList{"RC,R,", "IN,R,", "YB,R,", "YB,R,"}));
}

// Time-out 1 here, so a time-out falls after 11 ticks. Five ticks late is within that, and the
// first block is acknowledged, making four requests.
TEST(Link, LateAndTruncatedAnswers) {
    LinkRig rig(3, 1);
    rig.connect();
    rig.port.engine.responder = blocks({"YA,R,1", "YA,R,2"});
    rig.port.engine.faults = {{Fault::Late, 5}, {Fault::Truncate, 1}};
    startMultiBlockRead(rig);
    EXPECT_EQ(rig.link.Status(), uclVyif::StatusMultiRead);
    rig.tick(5);  // the first block comes late, within the time-out
    EXPECT_EQ(rig.port.engine.requests.size(), 4);
    // The second block lacks its terminator: nothing comes until the time-out asks again.
    rig.tick(11);
    EXPECT_EQ(rig.link.Status(), uclVyif::StatusDone);
    EXPECT_EQ(rig.port.engine.requests.last(), "YA,R,[NAK]");
}

// Cancel raised before the read ends the exchange as cancelled, and the flag stays up until
// something lowers it.
TEST(Link, CancelDropsDataAndTheRestOfTheExchange) {
    LinkRig rig;
    rig.connect();
    rig.port.engine.responder = blocks({"YA,R,1", "YA,R,2"});
    rig.link.setCancel(true);
    startMultiBlockRead(rig);
    EXPECT_EQ(rig.link.Status(), uclVyif::StatusCancelled);
    EXPECT_TRUE(rig.link.Cancel());  // until the next operation lowers it

    // The operation lowers the flag; the rest of a block still arriving is dropped, neither
    // acknowledged nor asked for again.
    rig.link.setCancel(false);
    // Request count before the stray block, so any acknowledgement or NAK would show.
    const qsizetype sent = rig.port.engine.requests.size();
    const QByteArray frame = comm::FrameBytes(comm::BuildFrame("YA,R,2", comm::ETB));
    rig.port.inject(frame.left(8));
    LinkRig::settle();
    rig.port.inject(frame.mid(8));
    LinkRig::settle();
    EXPECT_EQ(rig.port.engine.requests.size(), sent);
    EXPECT_EQ(rig.link.Status(), uclVyif::StatusCancelled);

    // The next exchange runs normally.
    startMultiBlockRead(rig);
    EXPECT_EQ(rig.link.Status(), uclVyif::StatusDone);
}

// The reply is decided by how the incoming text is laid out, not by the responder.
TEST(Link, CarriageReturnWithoutTerminator) {
    LinkRig rig;
    rig.connect();
    rig.port.engine.responder = blocks({"YA,R,1"});
    rig.link.setStatus(uclVyif::StatusSingleRead);
    rig.link.DataSend(comm::BuildFrame("YC,R,", comm::EOT), true);
    // Text that is no frame and ends in CR: the request goes out again.
    rig.port.inject("noise\r");
    LinkRig::settle();
    // mid(2) skips the connect's "RC,R," and "IN,R,".
    EXPECT_EQ(rig.port.engine.requests.mid(2), (QStringList{"YC,R,", "YC,R,"}));
    // A frame with a CR inside, still arriving: the link waits for its end.
    const QByteArray frame = comm::FrameBytes(comm::BuildFrame("YC,R,1\r2", comm::EOT));
    // Ten bytes reach past the inner CR but not the frame's end, so no resend may follow.
    rig.port.inject(frame.left(10));
    LinkRig::settle();
    EXPECT_EQ(rig.port.engine.requests.size(), 4);
    rig.port.inject(frame.mid(10));
    LinkRig::settle();
    EXPECT_EQ(rig.link.Status(), uclVyif::StatusDone);
    EXPECT_EQ(rig.port.engine.requests.size(), 4);
}

// The end of a frame whose beginning never came is dropped, and the serial log says what it
// was: the rest of an answer asked for again only when it was asked for again.
TEST(Link, TheEndOfAFrameWithoutItsBeginningIsToldForWhatItIs) {
    // The first six bytes are the frame's start, and the rest is its end. Each case injects the
    // end and checks the single log line that names it.
    const QByteArray frame = comm::FrameBytes(comm::BuildFrame("YC,R,1", comm::EOT));
    const struct {
        const char* name;
        bool askedAgain;  // the answer's beginning came, then the request went out again
        const char* told;
    } cases[] = {
        {"nothing asked again", false, "<<< The end of a frame without its beginning: dropped >>>"},
        {"asked again after its time-out", true,
         "<<< The rest of an answer already asked for again: dropped >>>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LinkRig rig(3, 1);
        rig.connect();
        rig.port.engine.responder = [](const QString&) { return std::nullopt; };
        rig.link.setStatus(uclVyif::StatusSingleRead);
        rig.link.DataSend(comm::BuildFrame("YC,R,", comm::EOT), true);
        // The start arrives, and the 11-tick time-out sends the request again before the end
        // comes.
        if (c.askedAgain) {
            rig.port.inject(frame.left(6));
            LinkRig::settle();
            rig.tick(11);  // the time-out: asked again
            ASSERT_EQ(rig.port.engine.requests.count("YC,R,"), 2);
        }
        rig.port.inject(frame.mid(6));
        LinkRig::settle();
        const QStringList lines = rig.logLines();
        EXPECT_EQ(lines.filter(c.told).size(), 1) << lines.join('\n').toStdString();
        // Either way, exactly one drop is logged.
        EXPECT_EQ(lines.filter("dropped >>>").size(), 1);
    }
}

// Lines dropping during a multi-block read fail the exchange, drop the link to state 0 and raise
// CommLost once.
TEST(Link, LineDropEndsARunningExchangeAsFailed) {
    LinkRig rig;
    rig.connect();
    rig.port.engine.responder = blocks({"YA,R,1", "YA,R,2"});
    rig.port.engine.faults = {{Fault::None}, {Fault::DropLines}};
    startMultiBlockRead(rig);
    rig.tick();
    EXPECT_EQ(rig.link.Status(), uclVyif::StatusFailed);
    EXPECT_EQ(rig.link.LinkState(), 0);
    EXPECT_EQ(rig.commLost, 1);

    // Idle, a line drop leaves "done".
    LinkRig idle;
    idle.connect();
    idle.port.plugged = false;
    idle.tick();
    EXPECT_EQ(idle.link.Status(), uclVyif::StatusDone);
    EXPECT_EQ(idle.commLost, 1);
    // Plugged in again, the link connects anew.
    idle.port.plugged = true;
    idle.tick(2);
    EXPECT_TRUE(idle.link.Connected());
    EXPECT_EQ(idle.onConnect, 2);
}

// Each device error code maps to a status and a log line. Codes 1010 and 1011 give 6 while idle,
// and the rest give 7. During an exchange every code gives 7.
TEST(Link, LineErrors) {
    const struct {
        int code;
        const char* log;
        int status;
    } cases[] = {{1001, "Break Signal Found. Date = ", 7},
                 {1004, "Flame Error. Date = ", 7},
                 {1006, "Port Over Run. Date = ", 7},
                 {1008, "Receive Buffer Over Flow. Date = ", 7},
                 {1009, "Parity Error. Date = ", 7},
                 {1010, "Send Buffer Over Flow. Date = ", 6},
                 {1011, "Device Control Memory Error. Date = ", 6}};
    for (const auto& c : cases) {
        LinkRig rig;
        rig.connect();
        rig.link.setStatus(0);
        rig.link.mscComm_OnComm(c.code);
        EXPECT_EQ(rig.link.Status(), c.status) << c.code;
        EXPECT_EQ(rig.logLines().filter(c.log).size(), 1) << c.code;
        // During an exchange every device error fails it.
        rig.link.setStatus(uclVyif::StatusWrite);
        rig.link.mscComm_OnComm(c.code);
        EXPECT_EQ(rig.link.Status(), 7) << c.code;
    }
    // A full send buffer while connecting is ignored.
    LinkRig rig;
    rig.link.setPortOpen(true);
    rig.tick();
    ASSERT_EQ(rig.link.LinkState(), 2);
    rig.link.mscComm_OnComm(1010);
    EXPECT_EQ(rig.link.Status(), 0);
    EXPECT_TRUE(rig.logLines().filter("Send Buffer").isEmpty());
}

// Each non-empty line starts with an HH:MM:SS time and a space, nine characters that mid(9)
// strips. The connect sequence's frames sit between its start and finish lines, followed by a
// blank line.
TEST(Link, SerialLogLines) {
    LinkRig rig;
    rig.connect();
    rig.link.AddLog("host line");
    const QStringList lines = rig.logLines();
    const QRegularExpression time("^\\d\\d:\\d\\d:\\d\\d ");
    for (const QString& line : lines) {
        if (!line.isEmpty()) {
            EXPECT_TRUE(time.match(line).hasMatch()) << line.toStdString();
        }
    }
    QStringList texts;
    for (const QString& line : lines)
        texts << line.mid(9);
    EXPECT_EQ(texts, (QStringList{
                         "---StartUp Connect Sequence Started---", "W : [STX]0001RC,R,[ETX]FB[EOT]",
                         "R : [STX]0001RC,R,QM-73[ETX]C6[EOT]", "W : [STX]0001IN,R,[ETX]F9[EOT]",
                         "R : [STX]0001IN,R,SN000001[ETX]37[EOT]",
                         "---StartUp Connect Sequence Finished---", "", "host line"}));
}

// File number 0 turns the log off, so no file is created at all.
TEST(Link, NoLogWithoutAFileNumber) {
    LinkRig rig;
    rig.link.setSerialFileNo(0);
    rig.connect();
    core::FlushLog();
    EXPECT_FALSE(QFile::exists(rig.folder.paths().serialLog()));
}

// The port's open error text goes to the log, and the port stays closed.
TEST(Link, PortThatCannotOpenIsLogged) {
    LinkRig rig;
    rig.port.openFailure = "/dev/ttyUSB3: Permission denied";
    rig.link.setPortOpen(true);
    EXPECT_FALSE(rig.link.PortOpen());
    EXPECT_EQ(rig.logLines().filter("Permission denied").size(), 1);
}

// A discovered device whose name does not match the model is ignored. A matching one opens the
// IrCOMM port at 115200 and moves to link state 2.
TEST(Link, InfraredDiscoveryAndErrors) {
    LinkRig rig;
    rig.infrared.deviceName = "Phone";
    rig.infrared.raiseEvent(1020);
    LinkRig::settle();
    EXPECT_EQ(rig.link.LinkState(), 0);
    rig.infrared.deviceName = "QM-73 #12";
    rig.infrared.raiseEvent(1020);
    LinkRig::settle();
    EXPECT_EQ(rig.link.LinkState(), 2);
    EXPECT_TRUE(rig.port.portOpen());  // the IrCOMM port
    EXPECT_EQ(rig.port.settings(), "115200,N,8,1");
    EXPECT_EQ(rig.logLines().filter("QM-73...Conneted. Date = ").size(), 1);

    // Event 1021 sets status 7, passes its detail on through IrDAError and logs it. Event 1030 is
    // logged with both its code and that detail.
    rig.infrared.detail = 10054;
    rig.infrared.raiseEvent(1021);
    LinkRig::settle();
    EXPECT_EQ(rig.link.Status(), 7);
    EXPECT_EQ(rig.irdaErrors, std::vector<int16_t>{10054});
    EXPECT_EQ(rig.logLines().filter(QRegularExpression("Soket Error\\[.*\\]\\(10054\\)$")).size(),
              1);
    rig.infrared.raiseEvent(1030);
    LinkRig::settle();
    EXPECT_EQ(rig.logLines()
                  .filter(QRegularExpression("IrDA Error\\[.*\\]\\[1030\\] \\(10054\\)$"))
                  .size(),
              1);
}

// Keep-alives run without any connection: twelve ticks send two, one for each sixth tick.
TEST(Link, KeepAliveEverySixthTick) {
    LinkRig rig;
    rig.tick(12);
    EXPECT_EQ(rig.infrared.keepAlives, 2);
}
