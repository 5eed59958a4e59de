/*
 * Parses the fixed-position fields of trend lines (dates, times, intervals, gas-list blocks and
 * sample words) and keeps the header state of trend records. It also maps stored Log_Head rows to
 * trend-file paths held inside the data folder. Parsers return std::nullopt for fields that do not
 * parse or do not fit, so the caller decides whether the line fails. TrendRecordBase turns a good
 * header line into a name, a folder ID and folders made on disk, and discards settled samples
 * whether the store succeeds or throws. Stored trend files are checked against their counted
 * records and read off the window thread through a TrendScreen that drops impossible times and
 * blanks unreadable values.
 */
#include "records/TrendLines.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "core/GasCommon.h"
#include "core/ModMain.h"
#include "core/SerialLog.h"
#include "core/StoredDamage.h"
#include "core/trendstore/TrendFile.h"
#include "core/trendstore/TrendPaths.h"
#include "core/trendstore/TrendRecords.h"
#include "platform/Waiting.h"
#include "platform/database/Database.h"
#include "runtime/Convert.h"
#include "runtime/Format.h"
#include "runtime/RuntimeError.h"
#include "runtime/Strings.h"

namespace records {

QString LineText(const QString& line, int p, int n) {
    return rt::Mid(line, p, n);
}

// Rounds half to even before the range check, so 2.5 gives 2 and 32767.5 gives 32768, which is out
// of range. NaN fails the negated comparison and gives none.
std::optional<int16_t> IntegerValue(double value) {
    const double r = rt::RoundHalfEven(value);
    if (!(r >= -32768.0 && r <= 32767.0)) return std::nullopt;
    return static_cast<int16_t>(r);
}

// A text that does not parse, or that rounds outside the 32-bit range, gives none rather than a
// clamped value.
std::optional<int32_t> LongField(const QString& text) {
    const auto v = rt::ParseNumber(text);
    if (!v) return std::nullopt;
    const double r = rt::RoundHalfEven(*v);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return std::nullopt;
    return static_cast<int32_t>(r);
}

// Returns the 1-based number of the next sample. For example, count 9 with capacity 10 gives 10,
// and count 10 raises error 9.
int32_t NextSample(int32_t count, int32_t capacity) {
    if (count >= capacity)
        throw rt::RuntimeError(
            rt::ErrSubscript,
            QStringLiteral("More samples than the %1 the record holds").arg(capacity));
    return count + 1;
}

namespace {

bool twoDigits(const QString& s) {
    // Only ASCII digits count, so a space-padded field such as "7 " or a signed one makes the date
    // or time part none.
    return s.size() == 2 && s.at(0) >= QLatin1Char('0') && s.at(0) <= QLatin1Char('9') &&
           s.at(1) >= QLatin1Char('0') && s.at(1) <= QLatin1Char('9');
}

GasListBlock block(const QString& nameField, const QString& name, const QString& full,
                   const QString& desit) {
    GasListBlock b;
    // A name field made only of asterisks or only of spaces, such as "***", marks the gas absent.
    // Values are filled in only for a present block whose full scale and Desit are both numeric.
    b.present = !nameField.isEmpty() && nameField != QString(nameField.size(), QLatin1Char('*')) &&
                nameField != QString(nameField.size(), QLatin1Char(' '));
    b.numeric = rt::IsNumeric(full) && rt::IsNumeric(desit);
    if (b.present && b.numeric) {
        b.name = name;
        b.fullScale = core::ParseValueOrStatus(full);
        b.desit = core::ParseValueOrStatus(desit);
        // The number of decimals is taken from how the Desit text is written.
        b.point = core::DecimalsOf(desit);
    }
    return b;
}

}  // namespace

std::optional<rt::OleDate> LineDate(const QString& line, int p) {
    const QString yy = LineText(line, p, 2), mm = LineText(line, p + 2, 2),
                  dd = LineText(line, p + 4, 2);
    if (!twoDigits(yy) || !twoDigits(mm) || !twoDigits(dd)) return std::nullopt;
    // The year is 2000 plus the two digits, so yy "07" gives year 2007.
    return rt::OleDate::fromCivil(2000 + yy.toInt(), mm.toInt(), dd.toInt());
}

std::optional<int> LineTime(const QString& line, int p) {
    const QString hh = LineText(line, p, 2), nn = LineText(line, p + 2, 2),
                  ss = LineText(line, p + 4, 2);
    if (!twoDigits(hh) || !twoDigits(nn) || !twoDigits(ss)) return std::nullopt;
    const int h = hh.toInt(), n = nn.toInt(), s = ss.toInt();
    // Gives seconds since midnight. For example, "013005" gives 1*3600 + 30*60 + 5 = 5405. An hour
    // over 23, or minutes or seconds over 59, give none.
    if (h > 23 || n > 59 || s > 59) return std::nullopt;
    return h * 3600 + n * 60 + s;
}

float SampleWordValue(const QString& word, const QString& gasName, int16_t decimals, float offset,
                      bool subtractOffset) {
    // The two marker words are checked before the gas name, so they keep their meaning even on a
    // channel without a gas.
    if (word == QLatin1String("FEFE")) return -118.0f;
    if (word == QLatin1String("FFFF")) return core::CodeNoValue;
    if (gasName.isEmpty()) return core::CodeNoValue;
    bool ok = false;
    // Any other word is read as hexadecimal: "01F4" is 500 before scaling by `decimals`. A word
    // that is not hex raises a type mismatch.
    const uint raw = word.toUInt(&ok, 16);
    if (!ok) throw rt::RuntimeError(rt::ErrTypeMismatch, QStringLiteral("Bad sample word ") + word);
    const float value = core::ScaleRawValue(static_cast<float>(raw), decimals);
    // A scaled value that is a reading code passes through without the offset, so the code is
    // never shifted.
    if (core::IsReadingCode(value)) return value;
    return subtractOffset ? value - offset : value;
}

void ClearTrendGas(TrendGas& g, bool levels) {
    // When `levels` is false, warning and alarm keep their values. maxDate, minDate, enabled and
    // unit are not reset here.
    g.name.clear();
    g.fullScale = g.desit = g.maximum = g.minimum = g.average = core::CodeNoValue;
    if (levels) g.warning = g.alarm = core::CodeNoValue;
    g.point = -101;
}

rt::Variant TrendGasField(const TrendGas& g, int types) {
    // Field numbers 4 to 7, and any number above 14, have no value here and give Null.
    switch (types) {
        case 0:
            return g.name;
        case 1:
            return g.fullScale;
        case 2:
            return g.desit;
        case 3:
            return g.point;
        case 8:
            return g.maximum;
        case 9:
            return g.minimum;
        case 10:
            return g.average;
        case 11:
            return g.maxDate;
        case 12:
            return g.minDate;
        case 13:
            return g.enabled;
        case 14:
            return g.unit;
        default:
            return rt::Variant::null();
    }
}

void LoadTrendGas(const platform::ResultSet& r, int g, bool levels, TrendGas& gas) {
    // Column numbers are 1-based, so g 0 reads Gas1Name, Gas1Full and so on.
    const auto column = [g](const char* suffix) {
        return QStringLiteral("Gas%1").arg(g + 1) + QLatin1String(suffix);
    };
    // A missing or Null column falls back to the default given with it: CodeNoValue, -101 or true.
    const float none = core::CodeNoValue;
    gas.name = r.text(0, column("Name"));
    gas.fullScale = r.single(0, column("Full"), none);
    gas.desit = r.single(0, column("Desit"), none);
    gas.point = r.integer(0, column("Point"), -101);
    // Warning and alarm are read only when `levels` is set; otherwise the gas keeps its current
    // values.
    if (levels) {
        gas.warning = r.single(0, column("Warn"), none);
        gas.alarm = r.single(0, column("Alarm"), none);
    }
    gas.average = r.single(0, column("Avr"), none);
    gas.maximum = r.single(0, column("Max"), none);
    gas.minimum = r.single(0, column("Min"), none);
    gas.maxDate = r.date(0, column("MaxDate"), rt::OleDate(-101));
    gas.minDate = r.date(0, column("MinDate"), rt::OleDate(-101));
    gas.enabled = r.boolean(0, column("Enable"), true);
    gas.unit = r.text(0, column("Unit"));
}

HeaderLine ParseHeaderLine(const QString& line) {
    HeaderLine h;
    // The date sits at 5, the time at 11 and the interval in the four characters from 17. Each is
    // parsed on its own, so one bad field leaves the others usable.
    h.date = LineDate(line, 5);
    h.time = LineTime(line, 11);
    h.interval = LongField(LineText(line, 17, 4));
    return h;
}

void HeaderLine::applyTo(rt::OleDate& recordDate, int32_t& recordInterval) const {
    // Each part applies only if it parsed. The time is added to whatever date the record holds
    // after the date step.
    if (date) recordDate = *date;
    if (time) recordDate = recordDate.addSeconds(*time);
    if (interval) recordInterval = *interval;
}

bool TrendRecordBase::takeHeaderLine(const QString& line, bool testFlag, const QString& prefix,
                                     const QString& lineName) {
    const HeaderLine header = ParseHeaderLine(line);
    const bool bad = header.bad();
    // error_ is set even in a test pass, but nothing is applied while testFlag is true.
    if (bad) error_ = true;
    if (testFlag) return false;
    // Parsed parts are applied before the bad check, so a line with a bad date but a good interval
    // still changes the interval.
    header.applyTo(date_, interval_);
    if (bad) {
        WriteSerialLog(QStringLiteral("<<< improper date in %1 >>> ").arg(lineName) + line);
        return false;
    }
    // A record that failed earlier keeps the applied fields but gets no new name or folder ID.
    if (error_) return false;
    // The name is the prefix, then the start formatted as ddhhnnss, then "_" and the serial. The
    // folder ID is the start formatted as mm/yy.
    name_ = RecordNameOf(prefix, date_, QLatin1Char('_') + serialNo_);
    folderID_ = FolderIDOf(date_);
    // Made on the trend writer's thread: a folder that cannot be made leaves the samples nowhere
    // to go, and the next data line or the store fails, telling why.
    trend_.makeFolders(core::DataFolder, date_);
    return true;
}

void TrendRecordBase::storing(const std::function<void()>& store) {
    // Settled samples are discarded both after success and before the rethrow, so neither outcome
    // leaves them for a later store.
    try {
        store();
    } catch (...) {
        trend_.discardSettled();
        throw;
    }
    trend_.discardSettled();
}

void TrendRecordBase::settleSamples() {
    try {
        // A settle failure marks the record through lineFailed. raiseFileError then throws only if
        // a disk-full or path-access error was kept, whether from this settle or from an earlier
        // line.
        trend_.settle();
    } catch (const rt::RuntimeError& e) {
        lineFailed(e);
    }
    raiseFileError();
}

void TrendRecordBase::reloadHeaderFields(const platform::ResultSet& r, bool station) {
    name_ = r.text(0, QStringLiteral("Names"), QStringLiteral("Name None"));
    // A time that is Null or cannot be read is none, never the time now.
    date_ = r.requiredDate(0, QStringLiteral("Dates"));
    dateRead_ = !r.unreadable(0, QStringLiteral("Dates"));
    userID_ = core::EmptyToAsterisk(r.text(0, QStringLiteral("UserID"), QStringLiteral(" ")));
    // stationID_ is reloaded only when `station` is true; otherwise it keeps its value.
    if (station)
        stationID_ =
            core::EmptyToAsterisk(r.text(0, QStringLiteral("StationID"), QStringLiteral(" ")));
    serialNo_ = core::EmptyToAsterisk(r.text(0, QStringLiteral("SerialNo"), QStringLiteral(" ")));
    interval_ = r.longValue(0, QStringLiteral("Interval"), 0);
    sampling_ = r.integer(0, QStringLiteral("Sampling"), 0);
    // A missing FolderID falls back to "00/00".
    folderID_ = r.text(0, QStringLiteral("FolderID"), QStringLiteral("00/00"));
}

QString TrendRecordBase::reloadedTrendPath(const platform::Database& db,
                                           const platform::ResultSet& head) {
    const QString path = TrendFileOf(head, 0);
    // An empty path from a head that has a row means its FolderID or Names is Null or unusable, so
    // the download is noted as damaged.
    trendPathDamaged_ = head.rowCount() > 0 && path.isEmpty();
    if (trendPathDamaged_) core::NoteDamagedDownload(name_);
    if (TrendFileLacking(db, head, 0)) core::NoteLackingTrendFile(name_, path);
    return path;
}

void TrendRecordBase::WriteSerialLog(const QString& text) const {
    core::AppendRawLogLine(core::SerialLogPath(), text);
}

GasListBlock GasListGas4(const QString& line) {
    // The fourth gas's name is spread over four three-character pieces at 5, 18, 31 and 44, which
    // are joined and trimmed. Presence is judged by the first piece alone.
    return block(LineText(line, 5, 3),
                 rt::Trim(LineText(line, 5, 3) + LineText(line, 18, 3) + LineText(line, 31, 3) +
                          LineText(line, 44, 3)),
                 LineText(line, 47, 5), LineText(line, 52, 5));
}

GasListBlock GasListGas5(const QString& line) {
    // The fifth gas's four-character name at 57 serves as both presence field and name. Its full
    // scale is at 61 and its Desit at 66.
    return block(LineText(line, 57, 4), LineText(line, 57, 4), LineText(line, 61, 5),
                 LineText(line, 66, 5));
}

bool ApplyGasListLine(const QString& line, bool testFlag, TrendGas& gas4, TrendGas& gas5,
                      bool wholeDesit) {
    bool result = true;
    const auto take = [&](TrendGas& gas, const GasListBlock& b) {
        // A Desit kept as a whole number must fit an Integer.
        if (b.present && (!b.numeric || (wholeDesit && !IntegerValue(b.desit)))) {
            // Only the failing gas is left as it was; the other block is still taken, because both
            // calls below always run.
            result = false;
            return;
        }
        if (testFlag) return;
        // An absent block only disables the gas; its previous name and values stay in place.
        if (!b.present) {
            gas.enabled = false;
            return;
        }
        gas.enabled = true;
        gas.name = b.name;
        gas.fullScale = b.fullScale;
        // With wholeDesit the Desit is rounded half to even, so 12.5 is stored as 12.
        gas.desit = wholeDesit ? *IntegerValue(b.desit) : b.desit;
        gas.point = b.point;
    };
    take(gas4, GasListGas4(line));
    take(gas5, GasListGas5(line));
    return result;
}

namespace {

// The header of that kind stored for the recording; no row when there is none or no database.
platform::ResultSet storedTrendHeader(const platform::Database& db, rt::OleDate date,
                                      const QString& userID, const QString& serialNo,
                                      core::LogKind kind) {
    // User and serial are compared in key form, so an empty one matches rows stored as "*".
    return db
        .query(QStringLiteral("Select SeqNo, Types, FolderID, Names, Dcount From Log_Head Where "
                              "Dates=? And UserID=? And SerialNo=? And Types=?;"),
               {date, core::EmptyToAsterisk(userID), core::EmptyToAsterisk(serialNo),
                static_cast<int32_t>(kind)})
        .lenient();
}

}  // namespace

bool TrendHeaderStored(rt::OleDate date, const QString& userID, const QString& serialNo,
                       core::LogKind kind) {
    // Checked first, so no database is opened when its file is absent.
    if (!QFileInfo::exists(core::DatabasePath())) return false;
    const platform::Database db = platform::Database::open(core::DatabasePath());
    return storedTrendHeader(db, date, userID, serialNo, kind).rowCount() > 0;
}

bool StoredTrendFileLacking(rt::OleDate date, const QString& userID, const QString& serialNo,
                            core::LogKind kind, const QString& path) {
    // Only the head row whose path equals `path` decides; when no row matches, the answer is
    // false.
    if (path.isEmpty() || !QFileInfo::exists(core::DatabasePath())) return false;
    const platform::Database db = platform::Database::open(core::DatabasePath());
    const platform::ResultSet head = storedTrendHeader(db, date, userID, serialNo, kind);
    for (int row = 0; row < head.rowCount(); ++row)
        if (TrendFileOf(head, row) == path) return TrendFileLacking(db, head, row);
    return false;
}

namespace {

// A folder level of a trend path: a name of its own that neither climbs nor roots nor
// separates.
bool isFolderName(const QString& piece) {
    // The piece must come out of SanitizeFileName unchanged, so any character it would replace or
    // drop rejects the piece.
    return !piece.isEmpty() && core::SanitizeFileName(piece) == piece;
}

}  // namespace

QString FolderIDOf(rt::OleDate start) {
    return rt::FormatDate(start, QStringLiteral("mm/yy"));
}

QString RecordNameOf(const QString& prefix, rt::OleDate start, const QString& suffix) {
    return prefix + rt::FormatDate(start, QStringLiteral("ddhhnnss")) + suffix;
}

QString TrendFileOf(const QString& folderID, const QString& name) {
    return TrendFileIn(core::DataFolder, folderID, name);
}

QString TrendFileIn(const QString& dataFolder, const QString& folderID, const QString& name) {
    // FolderID is read as mm/yy: the year is its last two characters and the month its first two.
    const QString year = rt::Right(folderID, 2);
    const QString month = rt::Left(folderID, 2);
    // A safe name is as long as the name it was made of.
    if (!isFolderName(year) || !isFolderName(month) || name.isEmpty()) return {};
    const QString path =
        core::TrendFileInFolder(core::MonthFolderIn(dataFolder, year, month), name);
    // What the pieces give lies inside the data folder, whatever they held.
    const QString inside = QDir::cleanPath(dataFolder) + QLatin1Char('/');
    // The "/" added to the prefix stops a sibling folder whose name merely begins with the data
    // folder's name from passing as inside.
    if (!QDir::cleanPath(path).startsWith(inside)) return {};
    return path;
}

QString TrendFileOf(const platform::ResultSet& head, int row) {
    return TrendFileIn(core::DataFolder, head, row);
}

QString TrendFileIn(const QString& dataFolder, const platform::ResultSet& head, int row) {
    const QString folderID = QStringLiteral("FolderID"), names = QStringLiteral("Names");
    // A row outside the result, or a Null FolderID or Names, gives an empty path, which callers
    // treat as no trend file.
    if (row < 0 || row >= head.rowCount() || head.isNull(row, folderID) || head.isNull(row, names))
        return {};
    return TrendFileIn(dataFolder, head.text(row, folderID), head.text(row, names));
}

bool TrendFileLacking(const platform::Database& db, const platform::ResultSet& head, int row) {
    const QString path = TrendFileOf(head, row);
    if (path.isEmpty()) return false;
    // Dcount counts samples and events together, so an interval trend expects Dcount less its
    // Interval_Event rows. For example, Dcount 120 with 20 events expects at least 100 records.
    const qint64 counted = head.longValue(row, QStringLiteral("Dcount"), 0);
    qint64 records = 0;  // the records the file holds at least
    switch (core::LogKindOf(head.longValue(row, QStringLiteral("Types"), 0))) {
        case core::LogKind::IntervalTrend: {
            const std::optional<int64_t> seqNo = head.wholeNumber(row, QStringLiteral("SeqNo"));
            if (!seqNo) return false;
            const qint64 events =
                db.query(QStringLiteral("Select Count(*) As n From Interval_Event Where RelNo=?"),
                         {*seqNo})
                    .longValue(0, QStringLiteral("n"), 0);
            records = counted - events;
            break;
        }
        case core::LogKind::AlarmTrend:
            // An alarm trend with any positive count expects at least one record.
            records = counted > 0 ? 1 : 0;
            break;
        default:
            // Other kinds have no trend file to check, so they are never lacking.
            return false;
    }
    if (records <= 0) return false;
    const QFileInfo file(path);
    // A path with neither a file nor a link is lacking. Any link, or anything that is not a
    // regular file, is not judged and gives false.
    if (!file.exists() && !file.isSymLink()) return true;
    if (!file.isFile() || file.isSymLink()) return false;
    // A regular file is lacking when its size holds fewer records than expected.
    return core::TrendRecordsIn(file.size()) < records;
}

bool ReadStoredTrend(const QString& name, const QString& path,
                     const std::function<void(core::TrendFile& file)>& read) {
    if (path.isEmpty()) return false;
    const QString dataFolder = core::DataFolder;
    bool there = true, readable = false;
    // The existence check, the open and the read all run inside RunOffWindowThread, with the data
    // folder captured before it.
    platform::RunOffWindowThread([&] {
        there = QFileInfo::exists(path);
        if (!there) return;
        const std::unique_ptr<core::TrendFile> file = core::OpenStoredTrendFile(path, dataFolder);
        readable = file != nullptr;
        if (readable) read(*file);
    });
    // A file that exists but cannot be opened is noted as damaged; a missing one is not. Both
    // return false.
    if (there && !readable) core::NoteDamagedDownload(name, path);
    return readable;
}

std::optional<SoundRecords> ReadSoundRecords(const QString& name, const QString& path, int32_t most,
                                             TrendScreen& screen) {
    SoundRecords sound;
    const bool read = ReadStoredTrend(name, path, [&](core::TrendFile& file) {
        // Reads at most `most` records and stops at the first that cannot be read. The screen
        // drops records with impossible times and blanks bad values in the ones it keeps.
        const int32_t n = core::ReadableRecords(file, most);
        sound.records.reserve(static_cast<size_t>(std::max<int32_t>(n, 0)));
        for (int32_t k = 0; k < n; ++k) {
            std::optional<core::TrendRecord> record = core::ReadTrendRecord(k + 1, file);
            if (!record) break;
            if (screen.accept(*record)) sound.records.push_back(*record);
        }
        // cutShort is taken from the file after reading; a missing or unreadable file gives no
        // result at all.
        sound.cutShort = file.cutShort();
    });
    if (!read) return std::nullopt;
    return sound;
}

QStringList GasColumns(int gas, const QStringList& suffixes) {
    QStringList names;
    for (const QString& s : suffixes)
        names << QStringLiteral("Gas%1").arg(gas) + s;
    return names;
}

namespace {

// How far a sample may lie from its trend's time: 2^30 seconds, so that the seconds between
// any two samples fit a Long.
constexpr double FarthestDays = 1073741824.0 / 86400.0;
// Beyond any reading: a sample is a 16-bit count scaled down, less at most a five-digit full
// scale.
constexpr float LargestReading = 1e7f;

}  // namespace

bool TrendScreen::acceptTime(rt::OleDate time) {
    const double day = time.value();
    // The first in-range time becomes the reference `around`; a time that is out of range sets
    // none. A later time more than about 12427.6 days (2^30 seconds) from the reference is
    // rejected and marks the screen damaged.
    const bool date = std::isfinite(day) && rt::OleDate::inDateRange(day);
    if (date && !around) around = time;
    if (date && std::abs(day - around->value()) <= FarthestDays) return true;
    damaged = true;
    return false;
}

bool TrendScreen::accept(core::TrendRecord& record) {
    if (!acceptTime(record.time)) return false;
    for (float& value : record.values)
        if (!std::isfinite(value) || std::abs(value) > LargestReading) {
            value = core::CodeNoValue;
            damaged = true;
        }
    return true;
}

}  // namespace records
