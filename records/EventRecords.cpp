/*
 * Keeps the alarm, trouble and power event records of a download: line decoders fill a header, a
 * gas table and event elements, and Update stores them in the database under one Log_Head row.
 * EventRecord holds the shared state (header fields, gas_, dataCount_, error_) and the date, count
 * and gas-list decoders. SingleEventRecord adds element 0's event and its single row;
 * clsAlarmEvent and clsTroubleEvent pass their lines to these decoders with their own prefix and
 * time rules. clsPowerEvent appends one element per F0 line. Each decoder can be called with
 * testFlag to check a line and without it to apply the line; Update then stores the result, and
 * ReLoad reads a stored header back by seqNo_.
 */
#include "records/EventRecords.h"

#include <QFileInfo>

#include "core/ClsInstrument.h"
#include "core/GasCommon.h"
#include "core/ModMain.h"
#include "core/SerialLog.h"
#include "core/StoredDamage.h"
#include "platform/database/Database.h"
#include "records/TrendLines.h"
#include "runtime/Convert.h"
#include "runtime/RuntimeError.h"
#include "runtime/Strings.h"

namespace records {

namespace {

// The limit is exclusive: with SingleEventLimit, 4 passes and 5 fails; with ListLimit, 119 passes
// and 120 fails.
bool elementInRange(int index, int limit) {
    return index >= 0 && index < limit;
}

// The single-event accessors reach elements 0..4, the lists elements 0..119.
constexpr int SingleEventLimit = 5;
// clearElements and the power record's ClearDatas walk all 120 elements, so every record's
// elements_ must hold at least that many.
constexpr int ListLimit = 120;

}  // namespace

// ---- header and gas table ----------------------------------------------------------------

void EventRecord::clearCommon() {
    // Only gases 0..3 are cleared by this loop; gas_[4] keeps what it held.
    clearHeader();
    dataCount_ = 0;
    for (int g = 0; g < 4; ++g)
        ClearTrendGas(gas_[g], true);
}

namespace {
// 0x177 is 1 0111 0111 in binary: bit n stands for header field n, so bits 3 and 7 are the two
// left clear.
constexpr unsigned EventHeader = 0x177;  // fields 0..8 but 3 and 7
}  // namespace

// Reads field `types` through the shared header helper, limited to the fields the mask allows.
rt::Variant EventRecord::GasBaseInfo(int types) const {
    return headerField(types, EventHeader, true, rt::Variant());
}

void EventRecord::setGasBaseInfo(int types, const rt::Variant& value) {
    setHeaderField(types, value, EventHeader);
}

rt::Variant EventRecord::GasListInfo(int gasNo, int types) const {
    // Gas numbers 0..4 are accepted, so gas_ holds at least five entries; any other number gives
    // an empty Variant.
    if (gasNo < 0 || gasNo >= 5) return rt::Variant();
    const Gas& g = gas_[gasNo];
    switch (types) {
        // The alarm record holds Desit as a whole number and Point as a Single.
        case 2:
            // With wholeDesit, a stored desit of 2.0 comes back as the integer Variant 2 and point
            // comes back as a float; otherwise both come back as stored.
            return wholeDesit() ? rt::Variant(rt::CInt(g.desit)) : rt::Variant(g.desit);
        case 3:
            return wholeDesit() ? rt::Variant(static_cast<float>(g.point)) : rt::Variant(g.point);
        case 4:
            return g.warning;
        case 5:
            return g.alarm;
        default:
            // Name (0), full scale (1), the summaries (8..12), enable (13), unit (14) and any
            // other number are left to TrendGasField.
            return TrendGasField(g, types);
    }
}

void EventRecord::setGasListInfo(int gasNo, int types, const rt::Variant& value) {
    if (gasNo < 0 || gasNo >= 5) return;
    Gas& g = gas_[gasNo];
    // Text, flag and date fields are set whatever the value; the number fields only when the value
    // is numeric, so a non-numeric value for them, or type 6, 7 or any unlisted number, changes
    // nothing.
    if (types == 0) {
        g.name = value.toText();
    } else if (types == 14) {
        g.unit = value.toText();
    } else if (types == 13) {
        g.enabled = value.toBool();
    } else if (types == 11 || types == 12) {
        // 11 is the maximum's date and 12 the minimum's; a value that is no date leaves the stored
        // date unchanged.
        if (value.isDate()) (types == 11 ? g.maxDate : g.minDate) = value.toDate();
    } else if (value.isNumeric()) {
        switch (types) {
            case 1:
                g.fullScale = value.toSingle();
                break;
            // Desit is a whole number in the alarm record, Point one in the others.
            case 2:
                // The conversions swap with wholeDesit: desit goes through toInteger and point
                // through toSingle in one case, and the other way round otherwise.
                g.desit = wholeDesit() ? value.toInteger() : value.toSingle();
                break;
            case 3:
                g.point = wholeDesit() ? value.toSingle() : value.toInteger();
                break;
            case 4:
                g.warning = value.toSingle();
                break;
            case 5:
                g.alarm = value.toSingle();
                break;
            case 8:
                g.maximum = value.toSingle();
                break;
            case 9:
                g.minimum = value.toSingle();
                break;
            case 10:
                g.average = value.toSingle();
                break;
            default:
                break;
        }
    }
}

// ---- shared line decoders ----------------------------------------------------------------

bool EventRecord::decodeGasList(const QString& vData, bool testFlag) {
    // Lines shorter than 69 characters fail before ApplyGasListLine reads them; the line fills
    // gas_[3] and gas_[4].
    if (vData.size() < 69) return false;
    return ApplyGasListLine(vData, testFlag, gas_[3], gas_[4], wholeDesit());
}

bool EventRecord::decodeCount(const QString& vData, bool testFlag) {
    // The serial number, 12 characters from position 5, is taken before the count is checked, so a
    // line whose count fails still replaces it; blank becomes an asterisk.
    if (!testFlag) serialNo_ = core::EmptyToAsterisk(LineText(vData, 5, 12));
    const auto count = LongField(LineText(vData, 18, 4));
    // An unreadable 4-character count at position 18 fails the line, also in a test.
    if (!count) return false;
    if (!testFlag) dataCount_ = *count;
    return true;
}

bool EventRecord::decodeDate(const QString& vData, bool testFlag, const QString& prefix,
                             bool strictTime) {
    // A missing date or time only sets error_, also when testing; the line is still accepted.
    const auto date = LineDate(vData, 5);
    if (!date) error_ = true;
    std::optional<int> seconds;
    if (strictTime) {
        seconds = LineTime(vData, 11);
    } else {
        // Each of the three pairs numeric is enough; the parts are added as they are.
        const QString h = LineText(vData, 11, 2), n = LineText(vData, 13, 2),
                      s = LineText(vData, 15, 2);
        if (rt::IsNumeric(h) && rt::IsNumeric(n) && rt::IsNumeric(s))
            seconds = rt::CInt(h) * 3600 + rt::CInt(n) * 60 + rt::CInt(s);
    }
    if (!seconds) error_ = true;
    if (testFlag) return true;
    // When the date fails, date_ keeps its earlier value and the seconds are added to that; when
    // the time fails, date_ stays at the start of the date.
    if (date) date_ = *date;
    if (seconds) date_ = date_.addSeconds(*seconds);
    // The record name and folder both follow date_, so they change whenever an accepted date line
    // is applied.
    name_ = RecordNameOf(prefix, date_);
    folderID_ = FolderIDOf(date_);
    return true;
}

// ---- storage -----------------------------------------------------------------------------

QString EventRecord::headerUserID() const {
    // A blank ID is stored and searched as an asterisk, so FindEventHead matches headers written
    // by Update.
    return core::EmptyToAsterisk(userID_);
}
QString EventRecord::headerSerialNo() const {
    return core::EmptyToAsterisk(serialNo_);
}

void EventRecord::headerGas(int g, QString& name, float& full, float& desit, float& point) const {
    const Gas& gas = gas_[g];
    name = gas.name;
    full = gas.fullScale;
    desit = gas.desit;
    point = gas.point;
}

// Gives 0 when the database file does not exist; otherwise HeadToAddTo chooses among this user's,
// serial's and kind's headers in SeqNo order.
int32_t EventRecord::FindEventHead() const {
    if (!QFileInfo::exists(core::DatabasePath())) return 0;
    const platform::Database db = platform::Database::open(core::DatabasePath());
    const platform::ResultSet r = db.query(
        QStringLiteral("Select SeqNo, Names From Log_Head Where UserID=? And SerialNo=? And "
                       "Types=? Order By SeqNo;"),
        {headerUserID(), headerSerialNo(), static_cast<int32_t>(kind())});
    return HeadToAddTo(r, headerSerialNo(), headerUserID());
}

void EventRecord::Update() {
    // A record with no events stores nothing, not even its header.
    if (dataCount_ <= 0) return;
    const core::clsInstrument* inst = instrument_;
    if (!inst)
        throw rt::RuntimeError(rt::ErrInvalidCall, QStringLiteral("The record has no instrument"));
    const platform::Database db = platform::Database::open(core::DatabasePath());
    // The commit comes only after writeEvents, so an exception from the header insert or any event
    // row skips it.
    platform::Transaction transaction(db);
    int32_t head = FindEventHead();
    // Also a faulty record gets its header: its rows must never point at no header.
    if (head < 0) {
        // The new header's key comes from MaxSeq for Log_Head, and every event row refers to it
        // through RelNo.
        head = db.MaxSeq(QStringLiteral("Log_Head"));
        QStringList columns = {"SeqNo", "Names",  "Dates",    "UserID",   "SerialNo",
                               "Types", "RomNum", "Interval", "FolderID", "Dcount"};
        std::vector<platform::DbParam> values = {head,
                                                 core::LogKindHeaderName(kind()),
                                                 inst->SysDate(),
                                                 headerUserID(),
                                                 headerSerialNo(),
                                                 static_cast<int32_t>(kind()),
                                                 inst->RomNumber(),
                                                 headerInterval(),
                                                 QStringLiteral("-----"),
                                                 dataCount_};
        // Each gas adds 15 columns and 15 values in the same order, so both lists end with 10 +
        // 4*15 = 70 entries and must stay aligned.
        for (int g = 0; g < 4; ++g) {
            QString name;
            float full, desit, point;
            // headerGas supplies the name and scale numbers (the power record takes them from the
            // instrument); warning, alarm, stel, twa, mode and enabled always come from the
            // instrument.
            headerGas(g, name, full, desit, point);
            const Gas& gas = gas_[g];
            columns << GasColumns(
                g + 1, {"Name", "Full", "Desit", "Enable", "Point", "Max", "Avr", "Min", "MaxDate",
                        "MinDate", "Warn", "Alarm", "Stel", "Twa", "Mode"});
            values.insert(values.end(),
                          {OrBlank(name), full, desit, inst->GasEnabled(g), point, gas.maximum,
                           gas.average, gas.minimum, gas.maxDate, gas.minDate, inst->Warning(g),
                           inst->Alarm(g), inst->Stel(g), inst->Twa(g), inst->ModeChange(g)});
        }
        db.exec(InsertStatement(QStringLiteral("Log_Head"), columns), values);
    }
    writeEvents(db, head);
    transaction.commit();
}

void EventRecord::ReLoad() {
    // Without a database file, or without a header row for seqNo_, the record is left unchanged.
    if (!QFileInfo::exists(core::DatabasePath())) return;
    const platform::Database db = platform::Database::open(core::DatabasePath());
    // What cannot be read is left as when nothing is stored, and the download is told
    // damaged; the rest loads.
    const platform::ResultSet r =
        db.query(QStringLiteral("Select * From Log_Head Where SeqNo=?;"), {seqNo_}).lenient();
    if (r.rowCount() == 0) return;
    name_ = r.text(0, QStringLiteral("Names"), QStringLiteral("Name None"));
    // A download time that is Null or cannot be read is none, never the time now.
    date_ = r.requiredDate(0, QStringLiteral("Dates"));
    // dateRead_ is false when the Dates column could not be read, so callers can tell a missing
    // date from a real one.
    dateRead_ = !r.unreadable(0, QStringLiteral("Dates"));
    userID_ = core::EmptyToAsterisk(r.text(0, QStringLiteral("UserID"), QStringLiteral(" ")));
    serialNo_ = core::EmptyToAsterisk(r.text(0, QStringLiteral("SerialNo"), QStringLiteral(" ")));
    interval_ = r.longValue(0, QStringLiteral("Interval"), 0);
    folderID_ = r.text(0, QStringLiteral("FolderID"), QStringLiteral("00/00"));
    bool damaged = false;
    for (int g = 0; g < 4; ++g) {
        // Saving the unit around LoadTrendGas keeps a unit set before ReLoad.
        const QString unit = gas_[g].unit;  // not read back
        LoadTrendGas(r, g, true, gas_[g]);
        gas_[g].unit = unit;
        // A step that is no Integer cannot be read either.
        if (!wholeDesit()) continue;
        // In the whole-desit record a desit that IntegerValue cannot give as an int16_t, such as
        // 2.5, is replaced by CodeNoValue and counts as damage.
        const std::optional<int16_t> desit = IntegerValue(gas_[g].desit);
        gas_[g].desit = desit ? *desit : core::CodeNoValue;
        damaged = damaged || !desit;
    }
    if (damaged || r.anyUnreadable()) core::NoteDamagedDownload(name_);
}

// ---- single events -----------------------------------------------------------------------

rt::OleDate SingleEventRecord::Dates(int i) const {
    // An index outside 0..4 reads as the time now, not as an empty date.
    return elementInRange(i, SingleEventLimit) ? elements_[i].date : rt::OleDate::now();
}
void SingleEventRecord::setDates(int i, rt::OleDate date) {
    if (elementInRange(i, SingleEventLimit)) elements_[i].date = date;
}
int16_t SingleEventRecord::Events(int i) const {
    return elementInRange(i, SingleEventLimit) ? elements_[i].events : 0;
}
void SingleEventRecord::setEvents(int i, int16_t v) {
    if (elementInRange(i, SingleEventLimit)) elements_[i].events = v;
}
int16_t SingleEventRecord::GasNo(int i) const {
    return elementInRange(i, SingleEventLimit) ? elements_[i].gasNo : 0;
}
void SingleEventRecord::setGasNo(int i, int16_t v) {
    if (elementInRange(i, SingleEventLimit)) elements_[i].gasNo = v;
}
int16_t SingleEventRecord::NowEvent(int i) const {
    return elementInRange(i, SingleEventLimit) ? elements_[i].nowEvent : 0;
}
void SingleEventRecord::setNowEvent(int i, int16_t v) {
    if (elementInRange(i, SingleEventLimit)) elements_[i].nowEvent = v;
}
int16_t SingleEventRecord::NowCalib(int i) const {
    return elementInRange(i, SingleEventLimit) ? elements_[i].nowCalib : 0;
}
void SingleEventRecord::setNowCalib(int i, int16_t v) {
    if (elementInRange(i, SingleEventLimit)) elements_[i].nowCalib = v;
}

// resetDates false (alarm) keeps the element dates; true (trouble) sets all 120 to the same
// current time.
void SingleEventRecord::clearElements(bool resetDates) {
    const rt::OleDate now = rt::OleDate::now();
    for (int i = 0; i < ListLimit; ++i) {
        Element& e = elements_[i];
        e.events = e.gasNo = e.nowEvent = e.nowCalib = 0;
        if (resetDates) e.date = now;
    }
}

bool SingleEventRecord::decodeEvent(const QString& vData, bool testFlag) {
    const QString digit = LineText(vData, 4, 1);
    // Gas digit "0" fails the line; any other digit d gives gasNo d-1, so "3" gives 2, and a
    // non-digit gives -1 because toInt returns 0.
    if (digit == QLatin1String("0")) return false;
    if (testFlag) return true;
    Element& e = elements_[0];
    e.gasNo = static_cast<int16_t>(digit.toInt() - 1);
    e.events = core::StatusNumberToCode(LineText(vData, 5, 2));
    e.nowEvent = LineText(vData, 7, 1) == QLatin1String("1") ? 1 : 0;
    e.nowCalib = LineText(vData, 8, 1) == QLatin1String("1") ? 1 : 0;
    // Only element 0 is filled, so each event line replaces the last one and the record holds one
    // event.
    dataCount_ = 1;
    return true;
}

QString SingleEventRecord::rowGasName(int16_t gasNo) const {
    // Gas numbers 0..5 are accepted here, so gas_ must have six entries; -1 from a bad digit
    // throws when the row is written.
    if (gasNo < 0 || gasNo > 5) throw rt::RuntimeError(rt::ErrSubscript);
    return gas_[gasNo].name;
}

void SingleEventRecord::writeEvents(const platform::Database& db, int32_t head) const {
    // Any kind other than AlarmEvents is written to Trouble_Event.
    const QString table = kind() == core::LogKind::AlarmEvents ? QStringLiteral("Alarm_Event")
                                                               : QStringLiteral("Trouble_Event");
    const Element& e = elements_[0];
    // An existing row with the same head, gas and record date means the event is stored already,
    // so storing again adds nothing.
    if (db.query(QStringLiteral("Select SeqNo From %1 Where RelNo=? And GasNo=? And Dates=?;")
                     .arg(table),
                 {head, e.gasNo, date_})
            .rowCount() > 0)
        return;
    db.exec(InsertStatement(table, {"SeqNo", "RelNo", "GasNo", "GasName", "Alarm_Type", "Dates",
                                    "NowEv", "NowCl"}),
            {db.MaxSeq(table), head, e.gasNo, rowGasName(e.gasNo), e.events, date_, e.nowEvent,
             e.nowCalib});
}

clsAlarmEvent::clsAlarmEvent() {
    ClearDatas();
}

void clsAlarmEvent::ClearDatas() {
    clearCommon();
    clearElements(false);
}

bool clsAlarmEvent::SetDataBD(const QString& v, bool t) {
    // The alarm record's name starts with "ae", and its time parts need only be numeric.
    return decodeDate(v, t, QStringLiteral("ae"), false);
}
bool clsAlarmEvent::SetDataBB(const QString& v, bool t) {
    return decodeCount(v, t);
}
bool clsAlarmEvent::SetDataBC(const QString& v, bool t) {
    return decodeGasList(v, t);
}
bool clsAlarmEvent::SetDataB0(const QString& v, bool t) {
    return decodeEvent(v, t);
}

clsTroubleEvent::clsTroubleEvent() {
    ClearDatas();
}

void clsTroubleEvent::ClearDatas() {
    clearCommon();
    // The trouble record starts with every element dated now.
    clearElements(true);
}

rt::OleDate clsTroubleEvent::DateTimes(int i) const {
    // An index outside 0..119 reads as an empty date.
    return elementInRange(i, ListLimit) ? elements_[i].date : rt::OleDate();
}
void clsTroubleEvent::setDateTimes(int i, rt::OleDate date) {
    if (elementInRange(i, ListLimit)) elements_[i].date = date;
}

bool clsTroubleEvent::SetDataDD(const QString& v, bool t) {
    // The trouble record's name starts with "te", and its time must pass LineTime.
    return decodeDate(v, t, QStringLiteral("te"), true);
}
bool clsTroubleEvent::SetDataDB(const QString& v, bool t) {
    return decodeCount(v, t);
}
bool clsTroubleEvent::SetDataDC(const QString& v, bool t) {
    return decodeGasList(v, t);
}
bool clsTroubleEvent::SetDataD0(const QString& v, bool t) {
    return decodeEvent(v, t);
}

QString clsTroubleEvent::rowGasName(int16_t gasNo) const {
    // Gas 5 of a trouble event is the instrument body.
    if (gasNo == 4 || gasNo == 5) return QStringLiteral("Body");
    return SingleEventRecord::rowGasName(gasNo);
}

// ---- power events ------------------------------------------------------------------------

clsPowerEvent::clsPowerEvent() {
    ClearDatas();
}

void clsPowerEvent::ClearDatas() {
    clearCommon();
    const rt::OleDate now = rt::OleDate::now();
    // All 120 elements start off, dated at one shared current time.
    for (int i = 0; i < ListLimit; ++i) {
        elements_[i].on = false;
        elements_[i].date = now;
    }
    error_ = false;
}

rt::OleDate clsPowerEvent::Dates(int i) const {
    return elementInRange(i, ListLimit) ? elements_[i].date : rt::OleDate();
}
void clsPowerEvent::setDates(int i, rt::OleDate date) {
    if (elementInRange(i, ListLimit)) elements_[i].date = date;
}
bool clsPowerEvent::Flags(int i) const {
    return elementInRange(i, ListLimit) && elements_[i].on;
}
void clsPowerEvent::setFlags(int i, bool on) {
    if (elementInRange(i, ListLimit)) elements_[i].on = on;
}

bool clsPowerEvent::SetDataF0(const QString& vData, bool testFlag) {
    // A test accepts any line without reading it.
    if (testFlag) return true;
    const int32_t n = dataCount_;
    // When dataCount_ has reached Elements the event is dropped, yet the line is still accepted,
    // so the download goes on.
    if (n >= Elements) {
        // The record is full: the event is left out, and the log says so.
        core::AppendRawLogLine(
            core::SerialLogPath(),
            QStringLiteral("<<< no room for the event in SetDataF0() >>> ") + vData);
        return true;
    }
    Element& e = elements_[n];
    bool improper = false;
    if (const auto date = LineDate(vData, 5)) {
        e.date = *date;
    } else {
        improper = true;
        e.date = rt::OleDate();
    }
    const auto time = LineTime(vData, 11);
    // A missing date or time leaves the element with an empty date; the event is still counted and
    // error_ is set.
    if (e.date == rt::OleDate() || !time) {
        improper = true;
        e.date = rt::OleDate();
    } else {
        e.date = e.date.addSeconds(*time);
    }
    // Only exactly "1111" at positions 17..20 means power on; any other text means off.
    e.on = LineText(vData, 17, 4) == QLatin1String("1111");
    dataCount_ = n + 1;
    if (improper) {
        error_ = true;
        core::AppendRawLogLine(core::SerialLogPath(),
                               QStringLiteral("<<< improper date in SetDataF0() >>> ") + vData);
    }
    return true;
}

QString clsPowerEvent::headerUserID() const {
    // The power header takes its user ID, serial number, interval and gas numbers from the
    // instrument rather than from decoded lines.
    return core::EmptyToAsterisk(instrument_->UserID());
}
QString clsPowerEvent::headerSerialNo() const {
    return core::EmptyToAsterisk(instrument_->SerialNo());
}
int32_t clsPowerEvent::headerInterval() const {
    return instrument_->Intervals();
}

void clsPowerEvent::headerGas(int g, QString& name, float& full, float& desit, float& point) const {
    name = instrument_->GasName(g);
    full = instrument_->GasFullScale(g);
    desit = instrument_->GasDesit(g);
    point = instrument_->GasPoint(g);
}

void clsPowerEvent::writeEvents(const platform::Database& db, int32_t head) const {
    const QString insert =
        InsertStatement(QStringLiteral("Power_Event"), {"SeqNo", "RelNo", "Dates", "Power_Type"});
    platform::NewKeys keys(db, QStringLiteral("Power_Event"));
    // The loop stops at dataCount_ or Elements, whichever is smaller; an element whose head and
    // date already have a row is skipped.
    for (int i = 0; i < dataCount_ && i < Elements; ++i) {
        const Element& e = elements_[i];
        if (db.query(QStringLiteral("Select SeqNo From Power_Event Where RelNo=? And Dates=?;"),
                     {head, e.date})
                .rowCount() > 0)
            continue;
        // Keys come from NewKeys for Power_Event rather than from a MaxSeq call per row.
        db.exec(insert, {keys.next(), head, e.date, e.on});
    }
}

}  // namespace records
