// A memory dump list counts as written only once its file is synced to the disk and closed,
// both off the window thread, every page handed on written before: a read whose list the disk
// refuses to keep fails with the reason, and leaves no page after the one refused.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

#include "link/Frame.h"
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

// A host whose list file lies on a slow disk: each write of the list lasts SlowWriteMs, so that
// the instrument's answers are all in, and the list's pages all handed on, long before the
// writer has written the first of them. The writes are counted: the header is the first, a page
// of sixteen lines each after it, the total time the last; the one numbered `refused` fails with
// EIO, as the system would refuse it.
struct SlowDiskHost : EndToEndHost {
    static constexpr unsigned long SlowWriteMs = 100;
    static constexpr int Pages = 4;  // eight answer blocks

    QString path;
    std::mutex lock;
    std::condition_variable changed;
    int writes = 0;
    bool closed = false;

    explicit SlowDiskHost(int refused) : EndToEndHost(withFlash()) {
        EXPECT_TRUE(connect());
        path = folder.path() + "/Dump.dat";
        platform::setFileStepDelay([this](FileStep step, const QString& at) {
            if (at == path && step == FileStep::Write) QThread::msleep(SlowWriteMs);
        });
        platform::setFileStepWatcher([this, refused](FileStep step, const QString& at) {
            if (at != path) return 0;
            const std::lock_guard<std::mutex> held(lock);
            if (step == FileStep::Close) {
                closed = true;
                changed.notify_all();
            }
            return step == FileStep::Write && ++writes == refused ? EIO : 0;
        });
    }
    ~SlowDiskHost() {
        platform::setFileStepWatcher({});
        platform::setFileStepDelay({});
    }

    // The list as it stays, once its writer closed it: a read that failed may leave its writer
    // to end on its own. (The bound only keeps a writer that never ends from holding the run.)
    QString list() {
        std::unique_lock<std::mutex> held(lock);
        if (!changed.wait_for(held, std::chrono::minutes(1), [this] { return closed; }))
            ADD_FAILURE() << "the list was never closed";
        return QString::fromUtf8(testsupport::readFile(path));
    }

    static FakeQM73 withFlash() {
        FakeQM73 fake = FakeQM73::Typical();
        fake.flash = QByteArray(Pages * 256, '\x5A');
        return fake;
    }
};

// The addresses of a list's lines of bytes, in the order they stand.
std::vector<int> addressesOf(const QString& list) {
    std::vector<int> addresses;
    static const QRegularExpression line(QStringLiteral("^([0-9A-F]{6}) "),
                                         QRegularExpression::MultilineOption);
    for (auto found = line.globalMatch(list); found.hasNext();)
        addresses.push_back(found.next().captured(1).toInt(nullptr, 16));
    return addresses;
}

// The addresses of the first `pages` pages, in order.
std::vector<int> addressesOfPages(int pages) {
    std::vector<int> addresses;
    for (int address = 0; address < pages * 256; address += 16)
        addresses.push_back(address);
    return addresses;
}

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

// The read's end waits for the pages still queued for a slow disk: the read is told done only
// with every page and the total time written, in order. A write the disk refuses meanwhile fails
// the read with its reason, and nothing after it is written, so that the list the read leaves
// has no hole: what is in the file is the list up to the refused write.
TEST(DumpListFile, PagesStillQueuedAtTheEndAreWrittenOrTheReadFails) {
    const int totalTime = SlowDiskHost::Pages + 2;
    const struct {
        const char* name;
        int refused;  // the write refused: 1 the header, then the pages, the total time last
        int pagesKept;
    } cases[] = {
        {"nothing refused", 0, SlowDiskHost::Pages},
        {"the total time refused", totalTime, SlowDiskHost::Pages},
        {"the last page refused", totalTime - 1, SlowDiskHost::Pages - 1},
        {"the second page refused, two more and the total time behind it", 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SlowDiskHost host(c.refused);
        bool done = false;
        try {
            done = host.link.GetRomDump(host.path, "EP");
            EXPECT_EQ(c.refused, 0) << "the read was told done";
        } catch (const rt::RuntimeError& e) {
            EXPECT_NE(c.refused, 0) << e.description().toStdString();
            EXPECT_EQ(e.number(), rt::ErrPathAccess);
            EXPECT_TRUE(e.description().contains(host.path)) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(qt_error_string(EIO)))
                << e.description().toStdString();
        }
        EXPECT_EQ(done, c.refused == 0);
        const QString list = host.list();
        EXPECT_EQ(addressesOf(list), addressesOfPages(c.pagesKept));
        EXPECT_EQ(list.contains("Total Download Time = "), c.refused == 0);
    }
}

// Answer blocks that come late, while the read's end waits for a slow disk, belong to no list:
// the list ends with its total time, every page before it, and nothing after.
TEST(DumpListFile, LateAnswersWhileTheEndWaitsAreNotWritten) {
    SlowDiskHost host(0);
    bool lateIn = false;
    // Once the writer takes the total time, the read has ended and waits for it: then two late
    // blocks come, a page's worth of lines, and the writer goes on only once the window has
    // taken them in.
    platform::setFileStepWatcher([&host, &lateIn](FileStep step, const QString& at) {
        if (at != host.path) return 0;
        std::unique_lock<std::mutex> held(host.lock);
        if (step == FileStep::Close) {
            host.closed = true;
            host.changed.notify_all();
        }
        if (step != FileStep::Write || ++host.writes != SlowDiskHost::Pages + 2) return 0;
        QMetaObject::invokeMethod(
            &host.link,
            [&host, &lateIn] {
                const QString data(256, QLatin1Char('7'));
                for (const char* number : {"9", "10"})
                    host.port.inject(comm::FrameBytes(comm::BuildFrame(
                        QStringLiteral("EP,R,%1,1,0,").arg(number) + data, comm::EOT)));
                QTimer::singleShot(100, &host.link, [&host, &lateIn] {
                    const std::lock_guard<std::mutex> taken(host.lock);
                    lateIn = true;
                    host.changed.notify_all();
                });
            },
            Qt::QueuedConnection);
        if (!host.changed.wait_for(held, std::chrono::seconds(10), [&lateIn] { return lateIn; }))
            ADD_FAILURE() << "the late blocks never came";
        return 0;
    });
    ASSERT_TRUE(host.link.GetRomDump(host.path, "EP"));
    const QString list = host.list();
    EXPECT_TRUE(lateIn);
    EXPECT_EQ(addressesOf(list), addressesOfPages(SlowDiskHost::Pages));
    static const QRegularExpression end(QStringLiteral("Total Download Time = [^\r\n]*\r\n$"));
    EXPECT_TRUE(end.match(list).hasMatch()) << list.right(300).toStdString();
}
