// The end of a memory dump read waits for the list file's sync and close, not only for its pages
// to be written: a sync or close that takes long is waited for, and one the disk refuses, however
// late it comes, fails the read with the system's reason.
#include <gtest/gtest.h>

#include <QThread>
#include <atomic>
#include <cerrno>

#include "link/uclVyif.h"
#include "platform/FileSteps.h"
#include "runtime/RuntimeError.h"
#include "tests/support/EndToEndHost.h"
#include "tests/support/Files.h"

using comm::uclVyif;
using platform::FileStep;
using testsupport::EndToEndHost;
using testsupport::FakeQM73;

namespace {

// How long the disk takes to sync or close the list: long past the time the read's answers
// take, so that the pages are all written well before the end comes.
constexpr unsigned long SlowStepMs = 400;

// A connected host whose list file's sync or close (`slow`) lasts SlowStepMs, refused with EIO
// when `refused`; `ended` once the step has been taken.
struct SlowEndHost : EndToEndHost {
    QString path;
    std::atomic<bool> ended{false};

    SlowEndHost(FileStep slow, bool refused) : EndToEndHost(withFlash()) {
        EXPECT_TRUE(connect());
        path = folder.path() + "/Dump.dat";
        platform::setFileStepDelay([this, slow](FileStep step, const QString& at) {
            if (at == path && step == slow) QThread::msleep(SlowStepMs);
        });
        platform::setFileStepWatcher([this, slow, refused](FileStep step, const QString& at) {
            if (at != path || step != slow) return 0;
            ended = true;
            return refused ? EIO : 0;
        });
    }
    ~SlowEndHost() {
        platform::setFileStepWatcher({});
        platform::setFileStepDelay({});
    }

    static FakeQM73 withFlash() {
        FakeQM73 fake = FakeQM73::Typical();
        fake.flash = QByteArray(512, '\x5A');
        return fake;
    }
};

}  // namespace

TEST(DumpListClose, TheReadsEndWaitsForTheListsSyncAndCloseAndTheirRefusal) {
    const struct {
        const char* name;
        FileStep slow;
        bool refused;
    } cases[] = {
        {"a slow close", FileStep::Close, false},
        {"a slow close refused", FileStep::Close, true},
        {"a slow sync refused", FileStep::SyncFile, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SlowEndHost host(c.slow, c.refused);
        bool done = false;
        QString failure;
        try {
            done = host.link.GetRomDump(host.path, "EP");
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), rt::ErrPathAccess);
            failure = e.description();
        }
        // The step was over by the time the read was told done or failed.
        EXPECT_TRUE(host.ended);
        if (!c.refused) {
            EXPECT_TRUE(done);
            EXPECT_EQ(failure, "");
            EXPECT_TRUE(testsupport::readFile(host.path).contains("Total Download Time = "));
            continue;
        }
        EXPECT_FALSE(done) << "the read was told done";
        EXPECT_TRUE(failure.contains(host.path)) << failure.toStdString();
        EXPECT_TRUE(failure.contains(qt_error_string(EIO))) << failure.toStdString();
        EXPECT_EQ(host.link.Status(), uclVyif::StatusFailed);
    }
}
