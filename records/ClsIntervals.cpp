/*
 * Routes each received interval-trend line to the record its frame names, by the line's
 * two-character code: AD header, AE to AI summaries, A0 to A7 samples, AC gas list, AB serial
 * number and sampling, AA user and station IDs. A test pass only checks lengths and collects
 * failing lines, while the storing pass writes the fields. Each frame is remembered by the routing
 * state after it is handled.
 */
#include "records/ClsIntervals.h"

#include "core/ModMain.h"
#include "records/HeaderField.h"

namespace records {

namespace {

// An interval line names its own record when its code begins with "A".
bool startsIntervalRecord(const QString& rest) {
    // Takes one character at index 2, so a rest shorter than three characters never matches.
    return rest.mid(2, 1) == QLatin1String("A");
}

}  // namespace

bool clsIntervals::SetDatas(const QString& vData, bool testFlag) {
    const FramedLine f = routing_.frame(core::StripControlChars(vData), startsIntervalRecord);
    clsInterval* record = &recordOf(f.number);
    // In the storing pass only, the trend file being written follows the record this line belongs
    // to.
    if (!testFlag) TurnTrendFileTo(*this, writing_, *record);

    // A line whose code matches none of the cases below is accepted unchanged.
    bool result = true;
    const QString& tt = f.code;
    const qsizetype length = f.line.size();
    if (tt == QLatin1String("AD")) {
        // A line under 24 characters fails here and never reaches the record.
        result = length >= 24 && record->SetDataAD(f.line, testFlag);
        if (result && !testFlag && !record->Duplicate() && core::DebugMode)
            messageString_ = platform::LoadResText(4001, {record->GasBaseInfo(HeaderField::Name)});
    } else if (tt == QLatin1String("AE") || tt == QLatin1String("AF") ||
               tt == QLatin1String("AG") || tt == QLatin1String("AH") ||
               tt == QLatin1String("AI")) {
        result = length >= 24 && record->SetDataAE(f.line, testFlag);
    } else if (tt.size() == 2 && tt.at(0) == QLatin1Char('A') && tt.at(1) >= QLatin1Char('0') &&
               tt.at(1) <= QLatin1Char('7')) {
        // No length check here: SetDataA0 always returns true, and a failed decode shows only
        // through Error().
        result = record->SetDataA0(f.line, testFlag, f.compress);
        if (record->Error() && core::DebugMode)
            messageString_ = QStringLiteral("<<< error catch in SetDataA0() >>>");
    } else if (tt == QLatin1String("AC")) {
        result = length >= 24 && record->SetDataAC(f.line, testFlag);
    } else if (tt == QLatin1String("AB")) {
        result = length >= 16;
        if (result && !testFlag) {
            record->setGasBaseInfo(HeaderField::SerialNo, core::EmptyToAsterisk(f.line.mid(4, 12)));
            record->setGasBaseInfo(HeaderField::Sampling, f.line.mid(22, 1));
        }
    } else if (tt == QLatin1String("AA")) {
        result = length >= 24;
        if (result && !testFlag) {
            record->setGasBaseInfo(HeaderField::UserID, core::EmptyToAsterisk(f.line.mid(4, 10)));
            record->setGasBaseInfo(HeaderField::StationID,
                                   core::EmptyToAsterisk(f.line.mid(14, 10)));
        }
    }
    // Only the test pass collects failing lines, each after a CRLF.
    if (testFlag && !result) failLine_ += QStringLiteral("\r\n") + f.line;
    routing_.remember(f);
    return result;
}

}  // namespace records
