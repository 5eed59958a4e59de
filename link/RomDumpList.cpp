// The memory dump list's lines and pages: see RomDumpList.h. A page is emptied before it is
// handed on, so a sink that fails never leaves a full page that the next answer writes beyond.
#include "link/RomDumpList.h"

#include "link/Frame.h"
#include "runtime/Convert.h"
#include "runtime/Strings.h"

namespace comm {

namespace {

const QString DumpHeader =
    QStringLiteral("Adrs   +0 +1 +2 +3 +4 +5 +6 +7  +8 +9 +A +B +C +D +E +F   List Of ASCII   ");

QString address(int32_t a) {
    return QStringLiteral("%1")
        .arg(static_cast<uint32_t>(a), 6, 16, QLatin1Char('0'))
        .toUpper()
        .right(6);
}

}  // namespace

QString RomDumpList::FormatLine(const QString& digits) {
    QString hex, chars;
    for (int i = 0; i < 16; ++i) {
        bool ok = false;
        const QString pair = digits.mid(2 * i, 2);
        const int b = pair.size() == 2 ? pair.toInt(&ok, 16) : 0;
        // A pair that is no hexadecimal byte is shown as "??" and ".", so the list completes.
        hex += ok ? pair.toUpper() : QStringLiteral("??");
        hex += QLatin1Char(' ');
        if (i == 7) hex += QLatin1Char(' ');
        chars += ok && b >= 32 && b <= 126 ? QChar(b) : QLatin1Char('.');
    }
    return hex + QStringLiteral("  ") + chars;
}

void RomDumpList::write(const QString& text) {
    if (const QString failed = sink_.failure(); !failed.isEmpty())
        throw FileError(rt::ErrPathAccess, failed);
    sink_.write(text.toUtf8());
}

void RomDumpList::begin(Sink sink, const QString& cmd) {
    sink_ = std::move(sink);
    write(QStringLiteral(";\tQM-73 Data Logger Program\r\n;\tFlush ROM Dump (") + cmd +
          QStringLiteral(") List") + NowText() +
          QStringLiteral("\r\n;\tZevra Duvra Co.,Ltd.\r\n\r\n"));
    error_.reset();
    lineCount_ = 0;
    data_.fill(QString());
    address_.fill(0);
}

void RomDumpList::writePage() {
    if (!sink_.write) return;
    QString block = DumpHeader + QStringLiteral("\r\n") + QString(74, QLatin1Char('-')) +
                    QStringLiteral("\r\n");
    for (int i = 0; i < 16; ++i)
        block +=
            address(address_[i]) + QLatin1Char(' ') + FormatLine(data_[i]) + QStringLiteral("\r\n");
    block += QStringLiteral("\r\n");
    write(block);
    const QString text = QStringLiteral("Get Dump ") + address(address_[0]) + QLatin1Char('-') +
                         address(address_[15] + 15);
    if (events_.pageWritten) events_.pageWritten(text);
}

void RomDumpList::take(const QString& number, QString data) {
    if (data.isEmpty() || !rt::IsNumeric(number)) return;
    const int32_t block = rt::CLng(number);
    for (int j = 0; !data.isEmpty(); ++j) {
        QString line = data.left(32);
        data = data.mid(32);
        if (line.size() < 32) line = line.leftJustified(32, QLatin1Char('F'));
        data_[lineCount_] = line;
        address_[lineCount_] = (block - 1) * 128 + 16 * j;
        if (++lineCount_ > 15) {
            lineCount_ = 0;
            writePage();
        }
    }
}

void RomDumpList::finish(const QString& elapsed) {
    if (lineCount_ > 0) {
        for (int i = lineCount_; i < 16; ++i) {
            data_[i] = QString(32, QLatin1Char('F'));
            address_[i] = address_[i - 1] + 16;
        }
        lineCount_ = 0;
        writePage();
    }
    write(QStringLiteral("\r\n;\tTotal Download Time = ") + elapsed + QStringLiteral("\r\n"));
}

void RomDumpList::raiseFailure() {
    if (!error_) return;
    // The read ended when the list could not be written; the caller learns why.
    const rt::RuntimeError error = *error_;
    error_.reset();
    throw error;
}

}  // namespace comm
