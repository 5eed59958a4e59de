/*
 * Runs the Set page, where the window's instrument is edited in place. The page has the serial and
 * user boxes, the interval and intermittence lists, a one-row grid of gas 3's alarm points and
 * auto-calibration value, and a calibration grid with a live reading. Each accepted edit goes
 * straight into the host's instrument through its setter, and ShowSettingsGrid rebuilds both grids
 * from it after every alarm-grid edit. The shared SettingsGridFilling flag keeps the alarm grid's
 * handlers out while another handler or a refill is under way. Under the R switch, the calibration
 * grid edits core::AutoCalibSnapshot instead.
 */
#include "mainwindow/settings/InstrumentSettings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScopeGuard>
#include <functional>

#include "core/GasCommon.h"
#include "core/ModMain.h"
#include "platform/Twips.h"
#include "runtime/Color.h"
#include "runtime/Convert.h"
#include "runtime/RuntimeError.h"
#include "runtime/Strings.h"
#include "trendview/GridHelpers.h"

namespace settings {

namespace {

enum Text : int {
    TextSensor = 5647,
    TextGas = 5648,
    TextWarning = 5650,
    TextAlarm = 5651,
    TextStel = 5652,
    TextTwa = 5653,
    TextAutoCal = 5654,
    TextCalHeader = 5656,
    TextCalHeaderFactory = 5666,
    TextAlarmBlock = 5672,
    TextNoLongerConnected = 5911,
};

// Gas 3 is the only gas these grids show and edit.
constexpr int16_t Gas = 3;
// The value stored for a point that is turned off; it is negative, so IsAlarmOrderValid treats it
// as off.
constexpr float Off = -101;
constexpr int SerialBox = 0, UserBox = 2;
constexpr int32_t Red = rt::RGB(255, 0, 0);
// Marks the calibration grid cell that goes with the R switch's value.
constexpr int32_t FactoryCell = rt::RGB(192, 255, 255);

QString res(int id) {
    return platform::LoadResText(id);
}

// The value of a setting as text: a number, nothing (off) or "--" (off).
enum class Entry { Empty, Number, Dashes, Other };
// Classifies a cell's text, and writes value only for Number. Numeric text is checked first, so
// "-5" is a Number that the range checks then reject. Dashes are looked for in the untrimmed text.
// Example: "" gives Empty, "--" gives Dashes and "abc" gives Other.
Entry entryOf(const QString& text, double& value) {
    const QString trimmed = rt::Trim(text);
    if (trimmed.isEmpty()) return Entry::Empty;
    if (rt::IsNumeric(trimmed)) {
        value = rt::CDbl(trimmed);
        return Entry::Number;
    }
    return text.contains(QLatin1String("--")) ? Entry::Dashes : Entry::Other;
}

}  // namespace

namespace {

// The keys typed into a text box, as a KeyPress handler sees them: 0 drops the key.
class KeyPressFilter : public QObject {
  public:
    explicit KeyPressFilter(std::function<void(QObject*, int&)> handler)
        : handler_(std::move(handler)) {}

  protected:
    // Backspace becomes 8 and a single printable character becomes its code. Any other key, such
    // as an arrow, Enter or a key with no text, passes untouched. The handler sets 0 to drop a
    // key, and returning true then swallows it; a changed nonzero code does not alter the key.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        int ascii = key->key() == Qt::Key_Backspace ? 8 : 0;
        if (!ascii) {
            const QString text = key->text();
            if (text.size() != 1 || !text.at(0).isPrint()) return false;
            ascii = text.at(0).unicode();
        }
        handler_(watched, ascii);
        return ascii == 0;
    }

  private:
    std::function<void(QObject*, int&)> handler_;
};

}  // namespace

InstrumentSettings::InstrumentSettings(InstrumentSettingsWiring wiring) : w_(std::move(wiring)) {
    w_.page.vfgOption->setEditable(true);
    w_.page.vfgCal->setEditable(true);
    connectControls();
}

void InstrumentSettings::connectControls() {
    // The handlers reach this object: their connections end with it, not with the controls,
    // which outlive it while the window is taken apart (an edit with the keyboard hands its
    // text over as it loses it then).
    SetPage& p = w_.page;
    // Any box other than the serial box is handled as the user box; the filter is installed on
    // those two boxes only.
    keyFilter_ = std::make_unique<KeyPressFilter>([this](QObject* box, int& key) {
        txtOption_KeyPress(box == w_.page.txtOption[SerialBox] ? SerialBox : UserBox, key);
    });
    for (int index : {SerialBox, UserBox}) {
        p.txtOption[index]->installEventFilter(keyFilter_.get());
        QObject::connect(p.txtOption[index], &QLineEdit::editingFinished, &context_,
                         [this, index] { txtOption_Validate(index); });
        // Pasted, dropped or composed text passes the key filter too, before it is taken. The
        // key handler runs before the key lands; the text as typed is taken here, so an upload
        // started while the box has the focus sends its last key too.
        QObject::connect(p.txtOption[index], &QLineEdit::textEdited, &context_, [this, index] {
            txtOption_Change(index);
            txtOption_Validate(index);
        });
    }
    QObject::connect(w_.txtSuffix, &QLineEdit::editingFinished, &context_,
                     [this] { txtSuffix_Validate(); });
    QObject::connect(p.cmbInterval, &QComboBox::currentIndexChanged, &context_,
                     [this] { cmbInterval_Click(); });
    QObject::connect(p.cmbIntermittence, &QComboBox::currentIndexChanged, &context_,
                     [this] { cmbIntermittence_Click(); });
    QObject::connect(p.vfgOption, &platform::FlexGrid::BeforeEdit, &context_,
                     [this](int r, int c, bool& cancel) { vfgOption_BeforeEdit(r, c, cancel); });
    QObject::connect(p.vfgOption, &platform::FlexGrid::ValidateEdit, &context_,
                     [this](int r, int c, bool& cancel) { vfgOption_ValidateEdit(r, c, cancel); });
    QObject::connect(p.vfgCal, &platform::FlexGrid::BeforeEdit, &context_,
                     [this](int r, int c, bool& cancel) { vfgCal_BeforeEdit(r, c, cancel); });
    QObject::connect(p.vfgCal, &platform::FlexGrid::ValidateEdit, &context_,
                     [this](int r, int c, bool& cancel) { vfgCal_ValidateEdit(r, c, cancel); });
}

// Decides what the calibration grid shows: the auto-calibration value or dashes, and which cell
// gets the factory colour.
bool InstrumentSettings::instrumentPresent() {
    const int32_t status = w_.link.Status();
    return status != 0 && status != 1 && w_.host.instrument().CommFlags() != 0;
}

// Snaps a typed value onto the gas's step. In the fallback, the value is printed with the gas's
// decimal places and read back, so it is rounded the way the grid shows it.
float InstrumentSettings::stepped(float value) {
    core::clsInstrument& inst = w_.host.instrument();
    try {
        return core::QuantizeToStep(value, inst.GasDesit(Gas));
    } catch (const rt::RuntimeError&) {
        // No usable step: the value as the gas's decimals show it.
        return static_cast<float>(rt::CDbl(core::ValueText(value, inst.GasPoint(Gas))));
    }
}

// Copies the auto-calibration values of gases 0 to 3 into the snapshot. A snapshot edit made under
// the R switch is therefore replaced by the instrument's value on every ShowSettingsGrid.
void InstrumentSettings::SaveAutoCalibFlags() {
    core::clsInstrument& inst = w_.host.instrument();
    for (int gas = 0; gas <= 3; ++gas)
        core::AutoCalibSnapshot[static_cast<size_t>(gas)] = inst.AutoCalib(gas);
}

// Negative (off) points always pass. Gas 1 with AlarmO2 set is a falling alarm: warning 19.5 with
// alarm 18 is valid. Every other case is rising: warning 10 with alarm 5 is invalid, and
// ShowSettingsGrid paints both cells red.
bool InstrumentSettings::IsAlarmOrderValid(int16_t gas) {
    const core::clsInstrument& inst = w_.host.instrument();
    const float warning = inst.Warning(gas), alarm = inst.Alarm(gas);
    if (warning < 0 || alarm < 0) return true;  // a point that is off
    if (gas == 1 && inst.AlarmO2() != 0) return warning >= alarm;
    return warning <= alarm;
}

// Decides whether an auto-calibration value may be stored. For oxygen it must be exactly 0, or at
// or below the alarm point when AlarmO2 is 1 and the warning point otherwise. For other gases it
// must be at or above the warning point: warning 25 refuses 20 and accepts 30, while a warning
// that is off (-101) accepts any value of 0 or more.
bool InstrumentSettings::IsAtWarningLevel(int16_t gas, float value) {
    const core::clsInstrument& inst = w_.host.instrument();
    if (inst.GasName(gas) == QLatin1String("OXY")) {
        const float level = inst.AlarmO2() == 1 ? inst.Alarm(gas) : inst.Warning(gas);
        return value <= level || value == 0;
    }
    return value >= inst.Warning(gas);
}

// Rebuilds the page from the window's instrument. Setting the list indexes fires their change
// handlers, which write the tables' values for those indexes back into the instrument.
void InstrumentSettings::ShowSettingsGrid() {
    SetPage& p = w_.page;
    core::clsInstrument& inst = w_.host.instrument();
    ShowIdentity();
    p.cmbInterval->setCurrentIndex(core::IntervalToIndex(inst.Intervals()));
    p.cmbIntermittence->setCurrentIndex(core::IntermittenceToIndex(inst.Intermittence()));
    // The service buttons belong to "-R".
    p.cmdOption[3]->setVisible(core::SwitchR);
    for (int i : {6, 7, 8, 9})
        p.cmdOptionDisp[i]->setVisible(core::SwitchR);

    platform::FlexGrid& grid = *p.vfgOption;
    grid.setRedraw(false);
    grid.Clear();
    grid.setRows(3);
    grid.setCols(6);
    grid.setFixedRows(2);
    grid.setFixedCols(1);
    grid.setCell(platform::FlexProperty::BackColor, 2, 0, 2, 5, 0);
    grid.setMergeCells(2);
    grid.setMergeRow(0, true);
    // The four alarm points share one header, merged over them; without a switch the gas
    // column's own header names the sensor.
    const bool plain = !core::SwitchR && !core::SwitchU;
    trendview::FillGridRow(
        grid, 0, 0, false,
        {plain ? res(TextSensor) : QString(), res(TextAlarmBlock), res(TextAlarmBlock),
         res(TextAlarmBlock), res(TextAlarmBlock), QString()});
    trendview::FillGridRow(grid, 1, 0, false,
                           {res(TextGas), res(TextWarning), res(TextAlarm), res(TextStel),
                            res(TextTwa), res(TextAutoCal)});
    const int16_t point = inst.GasPoint(Gas);
    trendview::FillGridRow(
        grid, 2, 0, false,
        {core::GasCaption(&inst, Gas, true), core::ValueText(inst.Warning(Gas), point),
         core::ValueText(inst.Alarm(Gas), point), core::ValueText(inst.Stel(Gas), point),
         core::ValueText(inst.Twa(Gas), point), core::ValueText(inst.AutoCalib(Gas), point)});
    grid.setColAlignment(-1, 4);
    // The warning and alarm cells go red when their order is wrong.
    if (!IsAlarmOrderValid(Gas)) grid.setCell(platform::FlexProperty::BackColor, 2, 1, 2, 2, Red);
    // The calibration grid shows the span value just saved.
    SaveAutoCalibFlags();
    SetupCalibrationGrid();
    grid.setRedraw(true);
    grid.Refresh();
}

void InstrumentSettings::ShowIdentity() {
    const core::clsInstrument& inst = w_.host.instrument();
    // For an instrument whose connection has ended, both boxes are emptied and made read-only.
    // txtOption_Validate skips read-only boxes, so the empty text never reaches the instrument.
    const bool none = w_.shown.ofAnEndedConnection(w_.link.Identity());
    for (const int index : {SerialBox, UserBox}) {
        QLineEdit* box = w_.page.txtOption[index];
        box->setReadOnly(none);
        box->setText(none ? QString() : index == SerialBox ? inst.SerialNo() : inst.UserID());
    }
}

// ---- text boxes and lists ----------------------------------------------------------------

void InstrumentSettings::txtOption_KeyPress(int index, int& keyAscii) {
    // Drops a key with a beep when it is outside the allowed set. It also drops any key but
    // backspace once the box holds its limit, 12 characters for the serial and 10 for the user,
    // with nothing selected to replace. A kept key is stored at once, but with the box's text from
    // before the key lands; textEdited stores it again afterwards.
    if (index != SerialBox && index != UserBox) return;
    QLineEdit* box = w_.page.txtOption[index];
    const int limit = index == SerialBox ? 12 : 10;
    if (!core::IsAllowedKeyChar(keyAscii) ||
        (keyAscii != 8 && box->text().size() >= limit && !box->hasSelectedText())) {
        keyAscii = 0;
        QApplication::beep();
        return;
    }
    txtOption_Validate(index);
}

void InstrumentSettings::txtOption_Change(int index) {
    // Removes characters outside the allowed set and any past the limit, keeping the cursor beside
    // the same characters. Example: "AB#C" with the cursor at 4 and "#" not allowed becomes "ABC"
    // with the cursor at 3. Unchanged text returns early, so a normal edit causes no beep.
    if (index != SerialBox && index != UserBox) return;
    QLineEdit* box = w_.page.txtOption[index];
    const int limit = index == SerialBox ? 12 : 10;
    const QString text = box->text();
    const int cursor = box->cursorPosition();
    QString kept;
    int keptCursor = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (!core::IsAllowedTextChar(text.at(i)) || kept.size() >= limit) continue;
        kept += text.at(i);
        if (i < cursor) ++keptCursor;
    }
    if (kept == text) return;
    box->setText(kept);
    box->setCursorPosition(keptCursor);
    QApplication::beep();
}

void InstrumentSettings::txtOption_Validate(int index) {
    // A box that names no instrument holds none of its text.
    if (index != SerialBox && index != UserBox) return;
    // A read-only box shows no instrument, and its empty text must not overwrite the serial or
    // user ID.
    if (w_.page.txtOption[index]->isReadOnly()) return;
    core::clsInstrument& inst = w_.host.instrument();
    if (index == SerialBox) inst.setSerialNo(w_.page.txtOption[SerialBox]->text());
    if (index == UserBox) inst.setUserID(w_.page.txtOption[UserBox]->text());
}

void InstrumentSettings::txtSuffix_Validate() {
    // The suffix goes to a global, not to the instrument.
    core::FactoryRecordSuffix = w_.txtSuffix->text();
}

void InstrumentSettings::cmbInterval_Click() {
    // Index -1 (nothing selected) and any index past the seconds table are ignored.
    const int i = w_.page.cmbInterval->currentIndex();
    if (i >= 0 && i < static_cast<int>(std::size(IntervalSeconds)))
        w_.host.instrument().setIntervals(static_cast<int16_t>(IntervalSeconds[i]));
}

void InstrumentSettings::cmbIntermittence_Click() {
    const int i = w_.page.cmbIntermittence->currentIndex();
    if (i >= 0 && i < static_cast<int>(std::size(IntermittenceSeconds)))
        w_.host.instrument().setIntermittence(static_cast<int16_t>(IntermittenceSeconds[i]));
}

// ---- the alarm-point grid ------------------------------------------------------------------

void InstrumentSettings::vfgOption_BeforeEdit(int row, int col, bool& cancel) {
    // The edit is refused while another grid handler or a refill is running; otherwise the flag is
    // held only for the length of this call.
    bool& busy = w_.fields.SettingsGridFilling;
    if (busy) {
        cancel = true;
        return;
    }
    busy = true;
    const auto done = qScopeGuard([&busy] { busy = false; });
    platform::FlexGrid& grid = *w_.page.vfgOption;
    grid.setRow(row);
    grid.setCol(col);
    // The grid itself refuses the cells in the fixed colour; row 1 scrolls until the first fill.
    if (row < 2) cancel = true;
}

void InstrumentSettings::vfgOption_ValidateEdit(int, int col, bool& cancel) {
    bool& busy = w_.fields.SettingsGridFilling;
    // Validation is skipped while a refill or another handler is in progress, and for columns
    // outside the five values.
    if (busy || col < 1 || col > 5) return;
    busy = true;
    platform::FlexGrid& grid = *w_.page.vfgOption;
    core::clsInstrument& inst = w_.host.instrument();
    // Every exit after this point rebuilds the grid from the instrument, including after a refused
    // entry, so the grid shows what is stored.
    const auto refill = qScopeGuard([this, &busy] {
        busy = false;
        ShowSettingsGrid();
    });
    const auto store = [&inst, col](float v) {
        switch (col) {
            case 1:
                inst.setWarning(Gas, v);
                break;
            case 2:
                inst.setAlarm(Gas, v);
                break;
            case 3:
                inst.setStel(Gas, v);
                break;
            case 4:
                inst.setTwa(Gas, v);
                break;
            default:
                inst.setAutoCalib(Gas, v);
                break;
        }
    };
    double v = 0;
    // Empty or dashed text turns the point off. A number must lie between 0 and the gas's full
    // scale, and a value in the auto-calibration column must also pass IsAtWarningLevel. Example:
    // with a full scale of 100, "250" is refused, and "12.34" is snapped by stepped before it is
    // stored.
    switch (entryOf(grid.EditText(), v)) {
        case Entry::Empty:
        case Entry::Dashes:
            store(Off);
            grid.setEditText(core::ValueText(Off, 0));
            return;
        case Entry::Number: {
            if (v < 0 || v > inst.GasFullScale(Gas) ||
                (col == 5 && !IsAtWarningLevel(Gas, static_cast<float>(v)))) {
                cancel = true;
                return;
            }
            const float value = stepped(static_cast<float>(v));
            store(value);
            grid.setEditText(core::ValueText(value, inst.GasPoint(Gas)));
            return;
        }
        case Entry::Other:
            cancel = true;
            return;
    }
}

// ---- the calibration view's grid -------------------------------------------------------------

void InstrumentSettings::SetupCalibrationGrid() {
    // Builds a header row from FormatString and one value row: the gas caption, the
    // auto-calibration value and the live reading.
    platform::FlexGrid& grid = *w_.page.vfgCal;
    core::clsInstrument& inst = w_.host.instrument();
    const bool present = instrumentPresent();
    const int16_t point = inst.GasPoint(Gas);
    grid.setRedraw(false);
    grid.Clear();
    grid.setCols(3);
    grid.setRows(2);
    grid.setFixedRows(1);
    grid.setFixedCols(1);
    grid.setCell(platform::FlexProperty::BackColor, 1, 0, 1, 2, 0);
    grid.setTextMatrix(
        1, 0,
        core::GasCaptionFrom(inst.GasName(Gas), inst.GasUnit(Gas), inst.GasFullScale(Gas), point));
    grid.FormatString(res(core::SwitchR ? TextCalHeaderFactory : TextCalHeader));
    // Under the R switch the snapshot is shown whether or not an instrument is present. The
    // factory colour marks column 1 when an instrument is present and column 2 otherwise. Without
    // the switch, the value is shown only when an instrument is present.
    if (core::SwitchR) {
        grid.setTextMatrix(1, 1, core::ValueText(core::AutoCalibSnapshot[Gas], point));
        grid.setCell(platform::FlexProperty::BackColor, 1, present ? 1 : 2, 1, present ? 1 : 2,
                     FactoryCell);
    } else {
        grid.setTextMatrix(
            1, 1, present ? core::ValueText(inst.AutoCalib(Gas), point) : QStringLiteral("-----"));
    }
    // Widths are fractions of the grid's width in twips: a 6000-twip grid gets columns of 1800,
    // 600 and 1800.
    const double width = platform::pixelsToTwips(grid.width());
    grid.setColWidth(0, static_cast<int>(width * 3 / 10));
    grid.setColWidth(1, static_cast<int>(width / 10));
    grid.setColWidth(2, static_cast<int>(width * 3 / 10));
    grid.setRedraw(true);
    grid.Refresh();
}

void InstrumentSettings::ShowLiveReading() {
    platform::FlexGrid& grid = *w_.page.vfgCal;
    // Nothing is written until SetupCalibrationGrid has built the grid.
    if (grid.Rows() < 2 || grid.Cols() < 3) return;
    const download::ShownInstrument& shown = w_.shown;
    QString text;
    // The reading is shown only while the shown instrument is the one on the link. When the shown
    // identity is connected but not as the link's identity, the no-longer-connected text is shown;
    // otherwise dashes.
    if (shown.connectedAs(w_.link.Identity()))
        text = core::ValueText(w_.liveReadings[Gas], w_.host.instrument().GasPoint(Gas));
    else if (shown.identity().connected())
        text = res(TextNoLongerConnected);
    else
        text = QStringLiteral("-----");
    grid.setTextMatrix(1, 2, text);
    grid.Refresh();
}

void InstrumentSettings::vfgCal_BeforeEdit(int, int col, bool& cancel) {
    // Column 2 holds the live reading and is never edited.
    if (col == 2) cancel = true;
}

void InstrumentSettings::vfgCal_ValidateEdit(int, int col, bool& cancel) {
    bool& busy = w_.fields.SettingsGridFilling;
    // The flag is raised without being checked, so the alarm grid's handlers stay out while this
    // edit is handled.
    busy = true;
    const auto done = qScopeGuard([&busy] { busy = false; });
    if (col != 1) return;
    platform::FlexGrid& grid = *w_.page.vfgCal;
    core::clsInstrument& inst = w_.host.instrument();
    const int16_t point = inst.GasPoint(Gas);
    const auto store = [&inst](float v) {
        if (core::SwitchR)
            core::AutoCalibSnapshot[Gas] = v;
        else
            inst.setAutoCalib(Gas, v);
    };
    const auto stored = [&inst] {
        return core::SwitchR ? core::AutoCalibSnapshot[Gas] : inst.AutoCalib(Gas);
    };
    double v = 0;
    // Empty text turns the value off, sets the alarm grid's copy to dashes and leaves the edit
    // text as typed. Dashes store 0, not Off. A number outside 0 to full scale, or one failing
    // IsAtWarningLevel, is refused.
    switch (entryOf(grid.EditText(), v)) {
        case Entry::Empty:
            store(Off);
            w_.page.vfgOption->setTextMatrix(2, 5, QStringLiteral("-----"));
            return;
        case Entry::Number:
            if (v < 0 || v > inst.GasFullScale(Gas) ||
                !IsAtWarningLevel(Gas, static_cast<float>(v)))
                cancel = true;
            else
                store(stepped(static_cast<float>(v)));
            break;
        case Entry::Dashes:
            store(0);
            break;
        case Entry::Other:
            cancel = true;
            break;
    }
    // The other outcomes show the stored value, which is the old one after a refusal, formatted
    // with the gas's decimals.
    grid.setEditText(core::ValueText(stored(), point));
    // Without the R switch, the alarm grid's auto-calibration cell mirrors the instrument. Under
    // R, the snapshot edit stays out of both the instrument and that cell.
    if (!core::SwitchR)
        w_.page.vfgOption->setTextMatrix(2, 5, core::ValueText(inst.AutoCalib(Gas), point));
}

}  // namespace settings
