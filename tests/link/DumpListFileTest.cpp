// A memory dump list counts as written only once its file is synced to the disk and closed,
// both off the window thread: a read whose list the disk refuses to keep fails with the reason.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>
#include <cerrno>
#include <optional>
#include <vector>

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

// A connected host whose instrument holds three answer blocks of memory, and the steps the
// disk layer takes on its list file, a run of writes as one.
struct DumpHost : EndToEndHost {
    QString path;
    std::vector<FileStep> steps;
    int onWindowThread = 0;

    // `refused`, when given, fails with EIO as the system would refuse it.
    explicit DumpHost(std::optional<FileStep> refused = std::nullopt) : EndToEndHost(withFlash()) {
        EXPECT_TRUE(connect());
        path = folder.path() + "/Dump.dat";
        platform::setFileStepWatcher([this, refused](FileStep step, const QString& at) {
            if (at != path) return 0;
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                ++onWindowThread;
            if (steps.empty() || step != FileStep::Write || steps.back() != step)
                steps.push_back(step);
            return step == refused ? EIO : 0;
        });
    }
    ~DumpHost() { platform::setFileStepWatcher({}); }

    static FakeQM73 withFlash() {
        FakeQM73 fake = FakeQM73::Typical();
        fake.flash = QByteArray(384, '\x5A');
        return fake;
    }
};

}  // namespace

// The list is synced to the disk after its last line and then closed, on a thread that is not
// the window's, before the read is told done.
TEST(DumpListFile, IsSyncedAndClosedOffTheWindowThreadBeforeTheReadIsDone) {
    DumpHost host;
    ASSERT_TRUE(host.link.GetRomDump(host.path, "EP"));
    EXPECT_EQ(host.steps, (std::vector<FileStep>{FileStep::Create, FileStep::Write,
                                                 FileStep::SyncFile, FileStep::Close}));
    EXPECT_EQ(host.onWindowThread, 0);
    EXPECT_TRUE(testsupport::readFile(host.path).contains("Total Download Time = "));
}

// A list the disk will not sync, or whose close tells of a write not kept, fails the read with
// the system's reason, as a refused page does; the file is closed all the same, and the next
// read works.
TEST(DumpListFile, ARefusedSyncOrCloseFailsTheRead) {
    for (const FileStep refused : {FileStep::SyncFile, FileStep::Close}) {
        SCOPED_TRACE(static_cast<int>(refused));
        DumpHost host(refused);
        try {
            host.link.GetRomDump(host.path, "EP");
            ADD_FAILURE() << "the read was told done";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), rt::ErrPathAccess);
            EXPECT_TRUE(e.description().contains(host.path)) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(qt_error_string(EIO)))
                << e.description().toStdString();
        }
        EXPECT_EQ(host.link.Status(), uclVyif::StatusFailed);
        EXPECT_EQ(host.steps, (std::vector<FileStep>{FileStep::Create, FileStep::Write,
                                                     FileStep::SyncFile, FileStep::Close}));
        platform::setFileStepWatcher({});
        EXPECT_TRUE(host.link.GetRomDump(host.path, "EP"));
    }
}
