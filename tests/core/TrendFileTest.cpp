#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>
#include <cerrno>
#include <functional>
#include <memory>
#include <optional>

#include "core/TrendFile.h"
#include "platform/Causes.h"
#include "platform/FileSteps.h"
#include "platform/StringTable.h"
#include "runtime/RuntimeError.h"
#include "tests/support/DiskModel.h"
#include "tests/support/RealSyncs.h"
#include "tests/support/TempProgramFolder.h"

using namespace core;

TEST(RunLengthDecode, Cases) {
    const struct {
        const char* text;
        const char* decoded;
    } cases[] = {
        {"!!", "0000"},
        {"!\"", "00FF"},
        {"12!", "1200"},
        {"C!!", "000000000000"},
        {"@!!!\"", "00FF"},  // a count of 0 drops the next word
        {"!", ""},           // an unfinished word is dropped
        {"!\r\n!", "0000"},  // characters outside 32..127 are skipped
        {"#'", "D1FE"},
        {"$%&!", "01020300"},
        {"?0?0", "F0F0"},
        {"1\x7f", ""},  // a malformed pair makes the word too long: nothing more
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunLengthDecode(QString::fromLatin1(c.text)), QString::fromLatin1(c.decoded))
            << c.text;
    // "A" and "B" make the count 1 * 64 + 2.
    EXPECT_EQ(RunLengthDecode("AB!!"), QString("0000").repeated(66));
    EXPECT_EQ(RunLengthDecode("AB!!!!"), QString("0000").repeated(66) + "0000");
}

TEST(RunLengthDecode, ExpansionStopsAtTheWordsAsked) {
    // "\x7F\x7F" asks for 4095 repeats of the next word.
    const QString line = QString("\x7F\x7F!!").repeated(240);
    EXPECT_EQ(RunLengthDecode(line).size(), 4095 * 240 * 4);
    const struct {
        qsizetype maxWords, words;
    } cases[] = {{0, 0}, {1, 1}, {4095, 4095}, {4096, 4096}, {10000, 10000}};
    for (const auto& c : cases)
        EXPECT_EQ(RunLengthDecode(line, c.maxWords), QString("0000").repeated(c.words))
            << c.maxWords;
    EXPECT_EQ(RunLengthDecode("AB!!", -1), QString("0000").repeated(66));
}

TEST(RunLengthDecode, RunsKeepEachRepeatedWordInOnePiece) {
    const auto runsOf = [](const QString& text, qsizetype maxWords) {
        QStringList out;
        for (const TrendRun& run : RunLengthRuns(text, maxWords))
            out << run.text() + "x" + QString::number(run.count);
        return out.join(' ');
    };
    const struct {
        QString text;
        qsizetype maxWords;
        const char* runs;
    } cases[] = {
        {"AB!!!!C$!", -1, "0000x66 0000x1 0100x3"},
        {QString("\x7F\x7F!!").repeated(13) + "YK\"\"", -1,
         "0000x4095 0000x4095 0000x4095 0000x4095 0000x4095 0000x4095 0000x4095 0000x4095 "
         "0000x4095 0000x4095 0000x4095 0000x4095 0000x4095 FFFFx1611"},
        {"AB!!C$!", 67, "0000x66 0100x1"},  // cut at the words asked
        {"@!!!\"", -1, "00FFx1"},           // a count of 0 gives no run
        {"!!C", 1, "0000x1"},               // full before the repeat count at the end
        {"", -1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(runsOf(c.text, c.maxWords), c.runs) << c.text.toStdString();
}

TEST(RunLengthDecode, TextEndingInARepeatCountIsAnError) {
    EXPECT_THROW(RunLengthDecode("!!C"), rt::RuntimeError);
    EXPECT_THROW(RunLengthDecode("~"), rt::RuntimeError);
    EXPECT_THROW(RunLengthRuns("\x7F\x7F!!~", -1), rt::RuntimeError);
}

TEST(RunLengthDecode, ByteCodes) {
    EXPECT_EQ(ByteCode('!'), "00");
    EXPECT_EQ(ByteCode('"'), "FF");
    EXPECT_EQ(ByteCode('\''), "FE");
    EXPECT_EQ(ByteCode(' '), "");
    EXPECT_EQ(ByteCode('/'), "");
}

namespace {

class TrendFileTest : public ::testing::Test {
  protected:
    QString path() const { return folder.path() + "/t.Dat"; }
    QByteArray bytes() const {
        QFile f(path());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    testsupport::TempProgramFolder folder;
};

}  // namespace

TEST_F(TrendFileTest, SamplesGoToTheirByteOffsets) {
    const rt::OleDate t1(46000.5), t2(46000.75);
    {
        TrendFile f(path());
        PutSample(1, f, 5, 1.5f, t1);
        PutSample(2, f, 1, -101.0f, t2);
        PutRecordTail(3, f, {4, 9});
    }
    const QByteArray b = bytes();
    ASSERT_EQ(b.size(), 90);
    EXPECT_EQ(qFromLittleEndian<double>(b.constData()), t1.value());
    EXPECT_EQ(qFromLittleEndian<float>(b.constData() + 24), 1.5f);
    EXPECT_EQ(QByteArray(b.constData() + 8, 16), QByteArray(16, '\0'));  // gases 1..4 unwritten
    EXPECT_EQ(qFromLittleEndian<double>(b.constData() + 30), t2.value());
    EXPECT_EQ(qFromLittleEndian<float>(b.constData() + 38), -101.0f);
    EXPECT_EQ(b.at(88), 4);
    EXPECT_EQ(b.at(89), 9);
    EXPECT_EQ(QByteArray(b.constData() + 60, 28), QByteArray(28, '\0'));
}

TEST_F(TrendFileTest, ExtendsShortFilesAndReadsZerosPastTheEnd) {
    {
        QFile f(path());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(95, '\x11'));
    }
    TrendFile f(path());
    EXPECT_EQ(f.RecordCount(), 3);  // 95 bytes hold three whole records
    EXPECT_EQ(GetSampleValue(10, f, 2), 0.0f);
    const TrendRecord past = GetTrendRecord(10, f);
    EXPECT_EQ(past.time.value(), 0.0);
    EXPECT_EQ(past.status[1], 0);
    PutSample(5, f, 3, 7.25f, rt::OleDate(1.0));
    f.close();
    const QByteArray b = bytes();
    ASSERT_EQ(b.size(), 4 * 30 + 20);
    EXPECT_EQ(b.left(95), QByteArray(95, '\x11'));  // the old bytes are kept
    EXPECT_EQ(QByteArray(b.constData() + 95, 25), QByteArray(25, '\0'));
    TrendFile again(path());
    EXPECT_EQ(GetSampleValue(5, again, 3), 7.25f);
    EXPECT_EQ(GetSampleValue(1, again, 1),
              qFromLittleEndian<float>(QByteArray(4, '\x11').constData()));
}

TEST_F(TrendFileTest, ARecordOfAFileCutShortSinceItWasOpenedIsNoneOfItsSamples) {
    // More records than the first piece a reader loads.
    constexpr int32_t Records = 5000;
    const rt::OleDate start(46000.5);
    QByteArray whole(Records * TrendRecordSize, '\0');
    for (int32_t r = 0; r < Records; ++r) {
        uchar* at = reinterpret_cast<uchar*>(whole.data()) + r * TrendRecordSize;
        qToLittleEndian(start.addSeconds(r).value(), at);
        qToLittleEndian(7.5f, at + 8);
    }
    const struct {
        const char* what;
        qint64 cutAt;  // bytes, once the file is open
        int32_t held;  // the records still read
    } cases[] = {
        {"cut at a record's end", 3000 * TrendRecordSize, 3000},
        {"cut inside a record", 3000 * TrendRecordSize + 17, 3000},
        {"cut inside the first record", 10, 0},
        {"cut to nothing", 0, 0},
        {"not cut", Records * TrendRecordSize, Records},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(whole), whole.size());
        }
        const std::unique_ptr<TrendFile> file = OpenStoredTrendFile(path(), folder.path());
        ASSERT_TRUE(file);
        ASSERT_EQ(ReadableRecords(*file, Records), Records);
        ASSERT_EQ(::truncate(QFile::encodeName(path()).constData(), c.cutAt), 0);
        for (int32_t r = 1; r <= Records; ++r) {
            const std::optional<TrendRecord> record = ReadTrendRecord(r, *file);
            ASSERT_EQ(record.has_value(), r <= c.held) << r;
            EXPECT_EQ(TrendRecordHeld(r, *file), r <= c.held) << r;
            if (!record) continue;
            ASSERT_EQ(record->time.value(), start.addSeconds(r - 1).value()) << r;
            ASSERT_EQ(record->values[0], 7.5f) << r;
        }
        EXPECT_EQ(file->cutShort(), c.held < Records);
        EXPECT_EQ(file->size(), c.cutAt);
    }
}

TEST_F(TrendFileTest, WritesOnBothSidesOfTheBufferKeepTheFileIntact) {
    {
        TrendFile f(path());
        for (int r = 1; r <= 100; ++r) {
            PutSample(r, f, 1, static_cast<float>(r), rt::OleDate(r));
            PutRecordTail(r, f, {0, 1});
        }
    }
    {
        TrendFile f(path());
        PutSample(50, f, 2, -1, rt::OleDate(50));
        PutSample(10, f, 2, -2, rt::OleDate(10));    // before the buffer
        PutSample(90, f, 2, -3, rt::OleDate(90));    // after it
        EXPECT_EQ(GetSampleValue(70, f, 1), 70.0f);  // inside, loaded from the file
    }
    TrendFile f(path());
    EXPECT_EQ(f.RecordCount(), 100);
    for (int r = 1; r <= 100; ++r) {
        const TrendRecord rec = GetTrendRecord(r, f);
        EXPECT_EQ(rec.values[0], static_cast<float>(r)) << r;
        EXPECT_EQ(rec.time.value(), r);
    }
    EXPECT_EQ(GetSampleValue(10, f, 2), -2.0f);
    EXPECT_EQ(GetSampleValue(90, f, 2), -3.0f);
    EXPECT_EQ(GetSampleValue(11, f, 2), 0.0f);
}

TEST_F(TrendFileTest, FileEndsAtTheLastWrittenByte) {
    {
        TrendFile f(path());
        PutSample(2, f, 1, 1, rt::OleDate());
    }
    TrendFile f(path());
    EXPECT_EQ(f.size(), 42);
    EXPECT_EQ(f.RecordCount(), 1);
}

TEST_F(TrendFileTest, ARangeOfRecordsGivesTheBytesOfOneWriteASample) {
    // The same changes through a range and sample by sample, on a file that holds some bytes
    // already: what was put, and only what was put, lands; the file ends at the last byte put.
    struct Change {
        int index;
        int gas;  // 0: the status digits
    };
    const struct {
        const char* what;
        int32_t first, count;
        std::vector<Change> changes;
    } cases[] = {
        {"samples past the end", 3, 4, {{0, 4}, {1, 4}, {2, 4}, {3, 4}}},
        {"status digits inside", 1, 3, {{0, 0}, {1, 0}, {2, 0}}},
        {"cut short", 2, 5, {{0, 2}, {1, 2}}},
        {"nothing put", 2, 3, {}},
    };
    const QByteArray before(95, '\x11');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fresh = [&](const QString& name) {
            QFile f(folder.path() + "/" + name);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(before);
            return folder.path() + "/" + name;
        };
        const auto valueOf = [](const Change& ch) { return 0.5f * ch.index - ch.gas; };
        const rt::OleDate time(45000.25);
        {
            TrendFile one(fresh("one.Dat"));
            for (const Change& ch : c.changes) {
                if (ch.gas)
                    PutSample(c.first + ch.index, one, static_cast<int16_t>(ch.gas), valueOf(ch),
                              time);
                else
                    PutRecordTail(c.first + ch.index, one, {1, static_cast<uint8_t>(ch.index)});
            }
            TrendFile range(fresh("range.Dat"));
            TrendRecordRange records(range, c.first, c.count);
            for (const Change& ch : c.changes) {
                if (ch.gas)
                    records.putSample(ch.index, static_cast<int16_t>(ch.gas), valueOf(ch), time);
                else
                    records.putRecordTail(ch.index, {1, static_cast<uint8_t>(ch.index)});
            }
        }
        QFile one(folder.path() + "/one.Dat"), range(folder.path() + "/range.Dat");
        ASSERT_TRUE(one.open(QIODevice::ReadOnly));
        ASSERT_TRUE(range.open(QIODevice::ReadOnly));
        const QByteArray expected = one.readAll();
        EXPECT_EQ(range.readAll(), expected);
        if (c.changes.empty()) {
            EXPECT_EQ(expected, before);
        }
    }
    // Outside the range: refused.
    TrendFile f(path());
    TrendRecordRange records(f, 1, 2);
    EXPECT_THROW(records.putRecordTail(2, {0, 0}), rt::RuntimeError);
    EXPECT_THROW(records.putSample(-1, 1, 0, rt::OleDate()), rt::RuntimeError);
    EXPECT_THROW(TrendRecordRange(f, 0, 1), rt::RuntimeError);
}

TEST_F(TrendFileTest, LinesOfTensOfThousandsOfSamplesGiveTheFileTheirBytesExactly) {
    // Full channels of an interval trend, each one line of a repeated word put through one
    // range, as the download writes them: onto a new file, and onto one that holds bytes
    // already (the head of an earlier attempt), read back before they are changed.
    constexpr int32_t Records = 54001;
    const rt::OleDate start(46000.5);
    const struct {
        const char* what;
        QByteArray before;
    } cases[] = {
        {"a new file", QByteArray()},
        {"a file holding a chunk and more", QByteArray(70000, '\x11')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray expected = c.before;
        if (expected.size() < Records * TrendRecordSize)
            expected.resize(Records * TrendRecordSize, '\0');
        {
            QFile f(path());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(c.before), c.before.size());
        }
        {
            TrendFile f(path());
            // Gas 1 is never put: what the file held there stays.
            for (int16_t gas = 2; gas <= 5; ++gas) {
                TrendRecordRange line(f, 1, Records);
                for (int32_t i = 0; i < Records; ++i) {
                    const rt::OleDate time = start.addSeconds(10LL * i);
                    const float value = gas == 4 ? static_cast<float>(i % 1000) : -101.0f;
                    line.putSample(i, gas, value, time);
                    uchar* at = reinterpret_cast<uchar*>(expected.data()) + i * TrendRecordSize;
                    qToLittleEndian(time.value(), at);
                    qToLittleEndian(value, at + 8 + (gas - 1) * 4);
                }
                f.flush();
            }
            TrendRecordRange status(f, 1, Records);
            for (int32_t i = 0; i < Records; ++i) {
                status.putRecordTail(i, {0, 1});
                expected[i * TrendRecordSize + 28] = 0;
                expected[i * TrendRecordSize + 29] = 1;
            }
        }
        ASSERT_TRUE(bytes() == expected);
    }
}

TEST_F(TrendFileTest, BadPositions) {
    TrendFile f(path());
    EXPECT_THROW(PutSample(0, f, 1, 1, rt::OleDate()), rt::RuntimeError);
    EXPECT_THROW(PutSample(1, f, 6, 1, rt::OleDate()), rt::RuntimeError);
    try {
        PutSample(80000000, f, 1, 1, rt::OleDate());
        FAIL();
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.number(), rt::ErrOverflow);
    }
}

TEST(TrendFolders, PathsAndNames) {
    const rt::OleDate start = *rt::OleDate::fromCivil(2026, 3, 7, 5, 4, 9);
    EXPECT_EQ(TrendFolder("/p/Data", start), "/p/Data/26/03");
    EXPECT_EQ(TrendFilePath("/p/Data", start, "it07050409_A1"), "/p/Data/26/03/it07050409_A1.Dat");
    EXPECT_EQ(SanitizeFileName("it01_../x\\y:z*?\"<>|\n"), "it01_.._x_y_z_______");
    EXPECT_EQ(SanitizeFileName(".."), "__");
    testsupport::TempProgramFolder folder;
    const QString data = folder.path() + "/Data";
    ASSERT_NO_THROW(CreateTrendFolders(data, start));
    EXPECT_TRUE(QFileInfo(data + "/26/03").isDir());
    {
        TrendFile f(TrendFilePath(data, start, "x"));
        PutRecordTail(1, f, {1, 2});
    }
    DeleteFolder(data);
    EXPECT_FALSE(QFileInfo::exists(data));
    DeleteFolder(data);  // a missing folder is no error
}

namespace {

// The folder syncs of a piece of work, in their order.
QStringList folderSyncs(const std::function<void()>& work) {
    QStringList synced;
    platform::setFileStepWatcher([&synced](platform::FileStep step, const QString& path) {
        if (step == platform::FileStep::SyncFolder) synced << path;
        return 0;
    });
    work();
    platform::setFileStepWatcher({});
    return synced;
}

QString cannotStore(const QString& folder, const QString& cause) {
    return QStringLiteral("The trend files cannot be stored in the folder %1: %2")
        .arg(folder, cause);
}

const QString NotPermitted =
    "this user may not write there. Give the user write access to it, then download again.";
const QString ReadOnly = "its file system is read-only. Mount it for writing, then download again.";
const QString NotThere =
    "it is not there, or a link on its way leads to a folder that is not there (a disk that is "
    "not mounted?). Mount the disk or mend the link, then download again.";
const QString NoFolder =
    "a file that is no folder stands in its place. Move that file away, then download again.";

}  // namespace

namespace {

// A trend file stored through the writer in the month of `start`, its folders made first.
void storeTrend(const QString& data, rt::OleDate start, int64_t seqNo = 1) {
    CreateTrendFolders(data, start);
    TrendWriter writer;
    PutRecordTail(1, writer.open(TrendFilePath(data, start, "x")), {1, 2});
    writer.prepare(seqNo);
    writer.commit();
}

// The folders above the month folders that a piece of work syncs, in their order.
QStringList syncsAbove(const QString& data, const std::function<void()>& work) {
    QStringList above;
    for (const QString& folder : folderSyncs(work))
        if (folder.count('/') <= data.count('/') + 1) above << folder;
    return above;
}

rt::OleDate monthOf(int year, int month) {
    return *rt::OleDate::fromCivil(year, month, 7);
}

}  // namespace

// Each missing level is made; the folder it was made in is synced by the first store below it,
// before the trend file is kept there, and never again: a folder that was there is not synced.
TEST(TrendFolders, EachFolderMadeIsSyncedInItsFolderOnce) {
    testsupport::TempProgramFolder folder;
    const QString program = folder.path(), data = program + "/Data";
    const struct {
        const char* what;
        std::function<void()> work;
        QStringList synced;
    } cases[] = {
        {"a new data folder",
         [&] { storeTrend(data, monthOf(2026, 3)); },
         {program, data, data + "/26"}},
        {"the same month again", [&] { storeTrend(data, monthOf(2026, 3)); }, {}},
        {"a new month of that year", [&] { storeTrend(data, monthOf(2026, 4)); }, {data + "/26"}},
        {"a new year", [&] { storeTrend(data, monthOf(2027, 1)); }, {data, data + "/27"}},
        {"folders made and not stored in", [&] { CreateTrendFolders(data, monthOf(2028, 1)); }, {}},
        {"a store in another month of that year",
         [&] {
             CreateTrendFolders(data, monthOf(2028, 2));
             storeTrend(data, monthOf(2028, 2));
             storeTrend(data, monthOf(2028, 1));
         },
         {data, data + "/28"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(syncsAbove(data, c.work), c.synced);
    }
    EXPECT_TRUE(QFileInfo(data + "/28/01/x.Dat").isFile());
}

// A level that cannot be made raises the folder and the cause in the user's words; nothing is
// made in the place of a link or a file.
TEST(TrendFolders, AFolderThatCannotBeMadeTellsTheFolderAndTheCause) {
    const rt::OleDate start = monthOf(2026, 3);
    const struct {
        const char* what;
        std::function<void(const QString& data)> make;
        const char* folder;  // within the data folder
        QString cause;
    } cases[] = {
        {"a data folder linked to a disk that is not mounted",
         [](const QString& data) {
             QDir(data).removeRecursively();
             QFile::link(data + ".disk/Data", data);
         },
         "", NotThere},
        {"a linked month folder whose target is gone",
         [](const QString& data) {
             QDir().mkpath(data + "/26");
             QFile::link(data + ".disk/03", data + "/26/03");
         },
         "/26/03", NotThere},
        {"a file where the year folder must be",
         [](const QString& data) {
             QDir().mkpath(data);
             QFile file(data + "/26");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         },
         "/26", NoFolder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempProgramFolder folder;
        const QString data = folder.path() + "/Data";
        c.make(data);
        const bool link = QFileInfo(data + c.folder).isSymLink();
        const bool file = QFileInfo(data + c.folder).isFile();
        try {
            CreateTrendFolders(data, start);
            ADD_FAILURE() << "no error";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), rt::ErrPathAccess);
            EXPECT_EQ(e.description(), cannotStore(data + c.folder, c.cause));
        }
        // What stood there stands as it was.
        EXPECT_EQ(QFileInfo(data + c.folder).isSymLink(), link);
        EXPECT_EQ(QFileInfo(data + c.folder).isFile(), file);
        EXPECT_FALSE(QFileInfo::exists(data + ".disk"));
        EXPECT_FALSE(QFileInfo(TrendFolder(data, start)).isDir());
    }
}

// A linked year folder is followed: the month is made where it leads, and the link stays.
TEST(TrendFolders, ALinkOnTheWayIsFollowed) {
    testsupport::TempProgramFolder folder;
    const QString data = folder.path() + "/Data", elsewhere = folder.path() + "/elsewhere";
    QDir().mkpath(data);
    QDir().mkpath(elsewhere);
    ASSERT_TRUE(QFile::link(elsewhere, data + "/26"));
    EXPECT_EQ(syncsAbove(data, [&] { storeTrend(data, monthOf(2026, 3)); }),
              (QStringList{folder.path(), data, data + "/26"}));
    EXPECT_TRUE(QFileInfo(data + "/26").isSymLink());
    EXPECT_TRUE(QFileInfo(elsewhere + "/03/x.Dat").isFile());
}

// A trend file the system refuses to make, write or keep fails with its folder and cause, and
// leaves nothing behind; the folders above it that were not synced then are synced by the next
// store.
TEST(TrendFolders, AWriterRefusedTellsTheFolderAndTheCause) {
    const rt::OleDate start = monthOf(2026, 3);
    using platform::FileStep;
    const struct {
        const char* what;
        FileStep step;
        int error;
        const char* folder;  // within the program folder
        QString cause;
        bool aboveSynced;  // the folders above were synced before the refusal
    } cases[] = {
        {"its temporary file cannot be made", FileStep::Remove, EROFS, "/Data/26/03", ReadOnly,
         false},
        {"its samples cannot be written", FileStep::Write, EACCES, "/Data/26/03", NotPermitted,
         false},
        {"its samples cannot be synced", FileStep::SyncFile, EROFS, "/Data/26/03", ReadOnly, true},
        {"its samples cannot be kept aside", FileStep::Rename, EPERM, "/Data/26/03", NotPermitted,
         true},
        {"a folder above cannot be synced", FileStep::SyncFolder, EROFS, "", ReadOnly, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempProgramFolder folder;
        const QString data = folder.path() + "/Data";
        QDir().mkpath(data);
        platform::setFileStepWatcher(
            [&c](FileStep step, const QString&) { return step == c.step ? c.error : 0; });
        try {
            storeTrend(data, start);
            ADD_FAILURE() << "no error";
        } catch (const rt::RuntimeError& e) {
            EXPECT_EQ(e.number(), rt::ErrPathAccess);
            EXPECT_EQ(e.description(), cannotStore(folder.path() + c.folder, c.cause));
        }
        platform::setFileStepWatcher({});
        EXPECT_TRUE(QDir(TrendFolder(data, start)).isEmpty());
        const QStringList above =
            c.aboveSynced ? QStringList() : QStringList{folder.path(), data, data + "/26"};
        EXPECT_EQ(syncsAbove(data, [&] { storeTrend(data, start); }), above);
    }
}

namespace {

// A trend file stored through the writer in the month of `start`, kept for its row or (a
// record stored before) mended in place.
void storeOrMend(const QString& data, rt::OleDate start, bool mend) {
    if (!mend) return storeTrend(data, start);
    CreateTrendFolders(data, start);
    TrendWriter writer;
    PutRecordTail(1, writer.open(TrendFilePath(data, start, "x")), {1, 2});
    writer.mend();
}

}  // namespace

// Folders that an earlier run made, and left for a power cut to take, are on the disk before
// the first trend file this run keeps below them counts: the system syncs the year folder, the
// data folder and the folder above it before the month folder keeps the file, and a power cut
// after the store keeps it, whichever run made them.
TEST(TrendFolders, FoldersAnEarlierRunMadeAreOnTheDiskBeforeAFileBelowCounts) {
    const rt::OleDate start = monthOf(2026, 12);
    const struct {
        const char* what;
        const char* there;    // on the disk before the earlier run
        const char* earlier;  // made by the earlier run, never synced
        bool mend;
    } cases[] = {
        {"the year and month made in the data folder", "Data", "Data/26/12", false},
        {"the data folder made with them", "", "Data/26/12", false},
        {"the month made in the year folder", "Data/26", "Data/26/12", false},
        {"a stored file mended below them", "Data", "Data/26/12", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempProgramFolder folder;
        const QString program = QFileInfo(folder.path()).canonicalFilePath();
        const QString data = program + "/Data", year = data + "/26", month = year + "/12";
        QDir().mkpath(program + "/" + c.there);
        testsupport::DiskModel disk(program);
        ASSERT_TRUE(QDir().mkpath(program + "/" + c.earlier));
        testsupport::RealSyncs syncs;
        platform::setFileStepWatcher([&disk](platform::FileStep step, const QString& path) {
            disk.step(step, path);
            return 0;
        });
        ASSERT_NO_THROW(storeOrMend(data, start, c.mend));
        platform::setFileStepWatcher({});
        const QStringList synced = syncs.paths();
        const qsizetype kept = synced.indexOf(month);
        ASSERT_GE(kept, 0) << synced.join('\n').toStdString();
        for (const QString& above : {program, data, year}) {
            EXPECT_GE(synced.indexOf(above), 0) << above.toStdString();
            EXPECT_LT(synced.indexOf(above), kept) << above.toStdString();
        }
        QTemporaryDir cut;
        disk.build(cut.path());
        QFile file(cut.path() + "/Data/26/12/x.Dat");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "lost in a power cut";
        EXPECT_EQ(file.size(), TrendRecordSize);
    }
}

// A store whose folders above cannot be made sure of on the disk fails, telling the folder and
// the cause, and keeps nothing; the next store syncs that folder again.
TEST(TrendFolders, AStoreWhoseFolderAboveCannotBeSyncedFails) {
    const rt::OleDate start = monthOf(2026, 12);
    for (const QString level : {"", "/Data", "/Data/26"}) {
        SCOPED_TRACE(level.toStdString());
        testsupport::TempProgramFolder folder;
        const QString program = QFileInfo(folder.path()).canonicalFilePath();
        const QString data = program + "/Data", refused = program + level;
        QDir().mkpath(data + "/26/12");
        testsupport::RealSyncs syncs;
        syncs.setBeforeSync([&refused](const QString& path) { return path == refused ? EIO : 0; });
        for (const bool mend : {false, true}) {
            try {
                storeOrMend(data, start, mend);
                ADD_FAILURE() << "no error";
            } catch (const rt::RuntimeError& e) {
                EXPECT_EQ(e.number(), rt::ErrPathAccess);
                EXPECT_EQ(e.description(), cannotStore(refused, platform::SystemCauseText(EIO)));
            }
            EXPECT_TRUE(QDir(data + "/26/12").isEmpty());
        }
        syncs.setBeforeSync({});
        syncs.clear();
        ASSERT_NO_THROW(storeTrend(data, start));
        EXPECT_EQ(syncs.count(refused), 1);
        EXPECT_TRUE(QFileInfo(data + "/26/12/x.Dat").isFile());
    }
}

TEST(TrendFolders, AWriterWithoutATrendFileWritesNothing) {
    testsupport::TempProgramFolder folder;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    TrendWriter writer;
    EXPECT_THROW(writer.open(""), rt::RuntimeError);
    writer.discard();
    EXPECT_TRUE(QDir(folder.path())
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                    .isEmpty());
    QDir::setCurrent(before);
}

namespace {

void touch(const QString& path, const QByteArray& bytes = "x") {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

TEST(EmptyDataFolder, EmptiesTheDataFolderWithoutFollowingLinks) {
    testsupport::TempProgramFolder folder;
    const QString program = folder.path();
    const QString data = program + "/Data";
    touch(data + "/26/05/a.Dat");
    touch(data + "/.hidden");
    touch(program + "/Outside/kept.txt");
    touch(program + "/QM73.mdb");
    ASSERT_TRUE(QFile::link(program + "/Outside", data + "/26/link"));
    ASSERT_TRUE(QFile::link(program + "/Outside/kept.txt", data + "/file-link"));
    ASSERT_TRUE(EmptyDataFolder(data, program));
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_TRUE(
        QDir(data)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
            .isEmpty());
    EXPECT_TRUE(QFileInfo::exists(program + "/Outside/kept.txt"));
    EXPECT_TRUE(QFileInfo::exists(program + "/QM73.mdb"));
    // A missing data folder is made again.
    QDir(data).removeRecursively();
    EXPECT_TRUE(EmptyDataFolder(data, program));
    EXPECT_TRUE(QFileInfo(data).isDir());
}

// Entries whose names are not valid text (written under another encoding) go by their own
// bytes, so the data folder is emptied whole; one the system refuses to remove is told by its
// path and the cause in the user's words.
TEST(EmptyDataFolder, EntriesOfAnyNameAreRemovedAndARefusalIsToldInTheUsersWords) {
    testsupport::TempProgramFolder folder;
    const QString program = folder.path();
    const QString data = program + "/Data";
    const QByteArray raw = QFile::encodeName(data);
    const QList<QByteArray> names = {raw + "/26/05/caf\xe9.Dat", raw + "/2\xe6/0\xe5/\xff.Dat"};
    for (const QByteArray& name : names) {
        for (qsizetype at = raw.size(); at >= 0; at = name.indexOf('/', at + 1))
            ::mkdir(name.left(at).constData(), 0700);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    touch(data + "/26/05/b.Dat");
    platform::setFileStepWatcher([](platform::FileStep step, const QString& path) {
        return step == platform::FileStep::Remove && path.endsWith("b.Dat") ? EIO : 0;
    });
    std::vector<RemovalFailure> kept;
    EXPECT_FALSE(EmptyDataFolder(data, program, &kept));
    platform::setFileStepWatcher({});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].path, data + "/26/05/b.Dat");
    EXPECT_EQ(kept[0].reason, platform::SystemCauseText(EIO));

    kept.clear();
    EXPECT_TRUE(EmptyDataFolder(data, program, &kept));
    EXPECT_TRUE(kept.empty());
    EXPECT_TRUE(QFileInfo(data).isDir());
    EXPECT_TRUE(
        QDir(data)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
            .isEmpty());
}

// The data folder kept on another disk through a link (the user's set-up): what the link leads
// to is emptied like the folder itself, links in it removed as links, and the link stays.
TEST(EmptyDataFolder, ALinkedDataFolderIsEmptiedAndStaysALink) {
    testsupport::TempProgramFolder folder;
    testsupport::TempProgramFolder otherDisk;
    const QString program = folder.path();
    const QString data = program + "/Data";
    const QString away = otherDisk.path() + "/QM73 data";
    touch(away + "/26/05/a.Dat");
    touch(away + "/.hidden");
    touch(otherDisk.path() + "/kept.txt");
    QDir(data).removeRecursively();
    ASSERT_TRUE(QFile::link(away, data));
    ASSERT_TRUE(QFile::link(otherDisk.path() + "/kept.txt", away + "/26/file-link"));
    std::vector<RemovalFailure> kept;
    EXPECT_TRUE(EmptyDataFolder(data, program, &kept));
    EXPECT_TRUE(kept.empty());
    EXPECT_TRUE(QFileInfo(data).isSymLink());
    EXPECT_TRUE(QFileInfo(away).isDir());
    EXPECT_TRUE(
        QDir(away)
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)
            .isEmpty());
    EXPECT_TRUE(QFileInfo::exists(otherDisk.path() + "/kept.txt"));
}

TEST(EmptyDataFolder, RefusesEveryOtherFolder) {
    testsupport::TempProgramFolder folder;
    testsupport::TempProgramFolder elsewhere;
    const QString program = folder.path();
    touch(program + "/QM73.mdb");
    touch(program + "/Real/x.Dat");
    touch(elsewhere.path() + "/Data/y.Dat");
    ASSERT_TRUE(QFile::link(program, program + "/Linked"));
    ASSERT_TRUE(QFile::link(program + "/..", program + "/LinkedUp"));
    ASSERT_TRUE(QFile::link(program + "/Away", program + "/LinkedNowhere"));
    ASSERT_TRUE(QFile::link(program + "/QM73.mdb", program + "/LinkedFile"));
    ASSERT_TRUE(QFile::link(elsewhere.path() + "/Data", elsewhere.path() + "/Linked"));
    const struct {
        const char* what;
        QString data;
    } cases[] = {
        {"empty", ""},
        {"relative", "Data"},
        {"the program folder", program},
        {"the program folder, spelled otherwise", program + "/Real/.."},
        {"outside the program folder", elsewhere.path() + "/Data"},
        {"a link to the program folder", program + "/Linked"},
        {"a link to the folder that holds the program folder", program + "/LinkedUp"},
        {"a link that leads nowhere", program + "/LinkedNowhere"},
        {"a link to a file", program + "/LinkedFile"},
        {"a link outside the program folder", elsewhere.path() + "/Linked"},
        {"the root", "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(EmptyDataFolder(c.data, program));
    }
    EXPECT_FALSE(EmptyDataFolder(program + "/Data", ""));
    EXPECT_TRUE(QFileInfo::exists(program + "/QM73.mdb"));
    EXPECT_TRUE(QFileInfo::exists(program + "/Real/x.Dat"));
    EXPECT_TRUE(QFileInfo::exists(elsewhere.path() + "/Data/y.Dat"));
}

TEST(FindKeptAside, RemovesOnlyTemporaryTrendFilesOfTheMonthFolders) {
    testsupport::TempProgramFolder folder;
    const QString program = folder.path();
    const QString data = program + "/Data";
    const QString temp = TrendTempPath("a.Dat");
    touch(data + "/26/05/" + temp);
    touch(data + "/26/05/.hidden" + temp);
    touch(data + "/25/12/" + temp);
    for (const QString& kept :
         QStringList{"26/05/a.Dat", "26/05/a.DAT.PART", "26/05/a.Dat.partial",
                     QString("x") + TrendTempSuffix, "26/" + temp, "26/05/deeper/" + temp})
        touch(data + "/" + kept);
    touch(program + "/Outside/" + temp);
    touch(program + "/Elsewhere/05/" + temp);
    ASSERT_TRUE(QFile::link(program + "/Outside", data + "/26/linked"));
    ASSERT_TRUE(QFile::link(program + "/Elsewhere", data + "/27"));
    ASSERT_TRUE(QFile::link(program + "/Outside/" + temp, data + "/26/05/link" + temp));

    EXPECT_TRUE(FindKeptAside(data).whole);
    QStringList left;
    for (const QString& month : QStringList{"26/05", "25/12"})
        for (const QString& name :
             QDir(data + "/" + month)
                 .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
            left << month + "/" + name;
    left.sort();
    EXPECT_EQ(left, (QStringList{"26/05/a.DAT.PART", "26/05/a.Dat", "26/05/a.Dat.partial",
                                 "26/05/deeper", "26/05/link" + temp}));
    for (const QString& kept :
         {data + "/x" + TrendTempSuffix, data + "/26/" + temp, data + "/26/05/deeper/" + temp,
          program + "/Outside/" + temp, program + "/Elsewhere/05/" + temp})
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
    EXPECT_FALSE(FindKeptAside("").whole);
    EXPECT_FALSE(FindKeptAside("Data").whole);
}

// Leftovers whose names are not valid text (written under another encoding), in folders whose
// names may not be either, are removed by their own bytes; a removal the system refuses is told.
TEST(FindKeptAside, LeftoversOfAnyNameAreRemoved) {
    testsupport::TempProgramFolder folder;
    const QByteArray data = QFile::encodeName(folder.path() + "/Data");
    const QByteArray suffix(TrendTempSuffix);
    const QList<QByteArray> leftovers = {data + "/26/05/caf\xe9.Dat" + suffix,
                                         data + "/26/05/\xff\xfe.Dat" + suffix,
                                         data + "/2\xe6/0\xe5/x.Dat" + suffix};
    const QByteArray kept = data + "/26/05/caf\xe9.Dat";
    for (const QByteArray& name : leftovers + QList<QByteArray>{kept}) {
        // Each folder on the way by its bytes.
        for (qsizetype at = data.size(); at >= 0; at = name.indexOf('/', at + 1))
            ::mkdir(name.left(at).constData(), 0700);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    // Refused once by the system: told, the file stays.
    platform::setFileStepWatcher([](platform::FileStep step, const QString&) {
        return step == platform::FileStep::Remove ? EACCES : 0;
    });
    EXPECT_FALSE(FindKeptAside(folder.path() + "/Data").whole);
    platform::setFileStepWatcher({});
    EXPECT_EQ(::access(leftovers[0].constData(), F_OK), 0);

    EXPECT_TRUE(FindKeptAside(folder.path() + "/Data").whole);
    for (const QByteArray& name : leftovers)
        EXPECT_NE(::access(name.constData(), F_OK), 0) << name.toStdString();
    EXPECT_EQ(::access(kept.constData(), F_OK), 0);
}

// ---- the trend file of a record being stored ------------------------------------------------

namespace {

QStringList filesIn(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                               QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Samples of `records` records written through the writer.
void writeSamples(TrendWriter& writer, const QString& path, int records, float value) {
    TrendFile& file = writer.open(path);
    for (int r = 1; r <= records; ++r)
        PutSample(r, file, 4, value, rt::OleDate(46000.0 + r / 1440.0));
    writer.flush();
    // On the disk, as the writing thread leaves it.
    WaitForTrendWrites();
}

}  // namespace

// Before the header row's COMMIT the samples are on the disk under the name tied to the row;
// after it they take the trend file's name. A record not stored leaves nothing.
TEST(TrendWriter, SamplesAreKeptForTheirRowUntilItIsStoredThenPutInPlace) {
    testsupport::TempProgramFolder folder;
    const QString month = folder.path() + "/Data/26/05";
    QDir().mkpath(month);
    const QString path = month + "/iv01.Dat";
    {
        TrendWriter writer;
        writeSamples(writer, path, 3, 1.5f);
        EXPECT_EQ(filesIn(month), QStringList{"iv01.Dat.part"});
        writer.prepare(17);
        EXPECT_EQ(filesIn(month), QStringList{"iv01.Dat.17.ready"});
        EXPECT_EQ(bytesOf(month + "/iv01.Dat.17.ready").size(), 3 * TrendRecordSize - 6);
        writer.commit();
    }
    EXPECT_EQ(filesIn(month), QStringList{"iv01.Dat"});
    // Prepared and then given up (the COMMIT failed): nothing stays.
    {
        TrendWriter writer;
        writeSamples(writer, month + "/iv02.Dat", 2, 2.5f);
        writer.prepare(18);
        writer.discard();
    }
    EXPECT_EQ(filesIn(month), QStringList{"iv01.Dat"});
}

// A stored record's trend file that is missing or short takes the samples of a new download;
// one that holds as much stays as it is.
TEST(TrendWriter, MendingReplacesOnlyAMissingOrShorterStoredFile) {
    testsupport::TempProgramFolder folder;
    const QString month = folder.path() + "/Data/26/05";
    QDir().mkpath(month);
    const QString path = month + "/iv01.Dat";
    const struct {
        const char* what;
        std::optional<int> storedRecords;  // none: missing
        bool replaced;
    } cases[] = {
        {"missing", std::nullopt, true},
        {"short", 2, true},
        {"as long", 4, false},
        {"longer", 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(path);
        QByteArray stored;
        if (c.storedRecords) {
            TrendWriter writer;
            writeSamples(writer, path, *c.storedRecords, 9.0f);
            writer.prepare(1);
            writer.commit();
            stored = bytesOf(path);
        }
        TrendWriter writer;
        writeSamples(writer, path, 4, 1.0f);
        const QByteArray fresh = bytesOf(TrendTempPath(path));
        writer.mend();
        EXPECT_EQ(bytesOf(path), c.replaced ? fresh : stored);
        EXPECT_EQ(filesIn(month), QStringList{"iv01.Dat"});
    }
}

// The trend files of rows being deleted are kept aside, under names tied to their rows, until
// the rows are gone; then removed. Put back when the rows stay.
TEST(TrendFileDeletion, FilesAreKeptAsideUntilTheRowsAreDeleted) {
    testsupport::TempProgramFolder folder;
    const QString month = folder.path() + "/Data/26/05";
    QDir().mkpath(month);
    for (const char* name : {"a.Dat", "b.Dat", "other.Dat"}) {
        QFile f(month + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name);
    }
    ASSERT_TRUE(QFile::link(folder.path() + "/elsewhere", month + "/link.Dat"));
    const std::vector<TrendFileDeletion::File> files = {{month + "/a.Dat", 3, "d3"},
                                                        {month + "/b.Dat", 4, "d4"},
                                                        {month + "/gone.Dat", 5, "d5"},
                                                        {month + "/link.Dat", 6, "d6"}};
    {
        TrendFileDeletion deletion;
        deletion.setAside(files);
        EXPECT_EQ(filesIn(month), (QStringList{"a.Dat.3.deleted", "b.Dat.4.deleted",
                                               "link.Dat.6.deleted", "other.Dat"}));
        // The rows stay (the deletion failed): the files come back.
    }
    EXPECT_EQ(filesIn(month), (QStringList{"a.Dat", "b.Dat", "link.Dat", "other.Dat"}));
    EXPECT_TRUE(QFileInfo(month + "/link.Dat").isSymLink());
    {
        TrendFileDeletion deletion;
        deletion.setAside(files);
        EXPECT_TRUE(deletion.rowsDeleted().empty());
    }
    EXPECT_EQ(filesIn(month), QStringList{"other.Dat"});
}

// A file that cannot be kept aside deletes nothing: those kept aside before it come back.
TEST(TrendFileDeletion, AFileThatCannotBeKeptAsideKeepsEveryFile) {
    testsupport::TempProgramFolder folder;
    const QString month = folder.path() + "/Data/26/05";
    QDir().mkpath(month);
    for (const char* name : {"a.Dat", "b.Dat"}) {
        QFile f(month + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    platform::setFileStepWatcher([](platform::FileStep step, const QString& path) {
        return step == platform::FileStep::Rename && path.endsWith("b.Dat") ? EBUSY : 0;
    });
    TrendFileDeletion deletion;
    EXPECT_THROW(deletion.setAside({{month + "/a.Dat", 1, "d1"}, {month + "/b.Dat", 2, "d2"}}),
                 rt::RuntimeError);
    platform::setFileStepWatcher({});
    EXPECT_EQ(filesIn(month), (QStringList{"a.Dat", "b.Dat"}));
}

// What stays of a deletion is told by the trend file the user knows, with the cause in the
// user's words: never the name it was set aside under, never the system's own words.
TEST(TrendFileDeletion, WhatStaysIsToldByItsTrendFileAndTheCauseInTheUsersWords) {
    const struct {
        const char* what;
        bool folder;  // a folder stands where the trend file would be
        int refused;  // the system's refusal of the removal of what was set aside
        int cause;
    } cases[] = {
        {"a folder in its place", true, 0, EISDIR},
        {"the removal refused", false, EIO, EIO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempProgramFolder folder;
        const QString month = folder.path() + "/Data/26/05";
        const QString trend = month + "/a.Dat";
        QDir().mkpath(c.folder ? trend : month);
        if (!c.folder) {
            QFile f(trend);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        TrendFileDeletion deletion;
        deletion.setAside({{trend, 3, "d3"}});
        platform::setFileStepWatcher([&c](platform::FileStep step, const QString&) {
            return step == platform::FileStep::Remove ? c.refused : 0;
        });
        const std::vector<RemovalFailure> stayed = deletion.rowsDeleted();
        platform::setFileStepWatcher({});
        ASSERT_EQ(stayed.size(), 1u);
        EXPECT_EQ(stayed[0].path, trend);
        EXPECT_EQ(stayed[0].reason, platform::SystemCauseText(c.cause));
    }
}

// A trend file that cannot be opened is told by its path and the cause in the user's words.
TEST(TrendFile, OneThatCannotBeOpenedIsToldInTheUsersWords) {
    testsupport::TempProgramFolder folder;
    const QString path = folder.path() + "/a.Dat";
    QDir().mkpath(path);  // a folder of that name
    try {
        TrendFile file(path, TrendFile::Mode::ReadOnly);
        ADD_FAILURE() << "opened";
    } catch (const rt::RuntimeError& e) {
        EXPECT_EQ(e.description(),
                  platform::LoadResText(5953, {path, platform::SystemCauseText(EISDIR)}));
    }
}

TEST(FindKeptAside, NamesTieEachFileToItsTrendFileAndRow) {
    testsupport::TempProgramFolder folder;
    const QString data = folder.path() + "/Data";
    const QString month = data + "/26/05";
    QDir().mkpath(month);
    for (const char* name :
         {"iv01.Dat.17.ready", "al.x.Dat.4.deleted", "iv01.Dat", "iv01.Dat.part", "x.ready",
          "iv01.Dat.ready", "iv01.Dat.1a.ready", ".7.deleted", "iv02.Dat.-3.deleted"}) {
        QFile f(month + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(data + "/26/x.Dat.1.ready");  // a folder of that name
    QStringList found;
    for (const KeptTrendFile& kept : FindKeptAside(data).kept)
        found << QStringLiteral("%1 %2 %3 %4")
                     .arg(QFileInfo(kept.path).fileName(), QFileInfo(kept.trendPath).fileName())
                     .arg(kept.seqNo)
                     .arg(kept.deleted ? "deleted" : "ready");
    found.sort();
    EXPECT_EQ(found, (QStringList{"al.x.Dat.4.deleted al.x.Dat 4 deleted",
                                  "iv01.Dat.17.ready iv01.Dat 17 ready",
                                  "iv02.Dat.-3.deleted iv02.Dat -3 deleted"}));
}
