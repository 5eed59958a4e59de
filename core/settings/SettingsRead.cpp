// Reading the settings file, within bounds: a file far larger than any settings file, a line
// longer than the tokenizer takes, a FIFO or a device in its place, or a link that leads nowhere
// is damage that stops the reading, so that the start takes the same short time whatever stands
// there. Reading stops at the first bad value; what it found is kept for the next save. A file
// the system refuses to open or to read, at its start or part-way, is one that cannot be read:
// never taken as a shorter one. The file is looked at, opened and read off the window thread,
// which waits with its events going on.
#include <QByteArrayView>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <vector>

#include "core/ClsToken.h"
#include "core/ModMain.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsFiles.h"
#include "platform/Causes.h"
#include "platform/FileReplacement.h"
#include "platform/RegularFile.h"
#include "platform/Waiting.h"
#include "runtime/RuntimeError.h"

namespace core {

using settingsfile::damagedFile;
using settingsfile::unreadableFile;

namespace {

constexpr int TextLinkLeadsNowhere = 5881;

// The longest line the tokenizer takes (an Integer's count of characters). A line is read no
// further than its bytes could hold that many: a line of megabytes is never read whole.
constexpr qsizetype LongestLine = 32767;
constexpr qint64 LongestLineBytes = 4 * LongestLine;
// A settings file is a few kB of under a hundred lines. What goes on far past that (a file copied
// there by mistake, a disk image, megabytes of empty lines) is damage: reading stops where it
// passes either bound, so that the start takes the same short time and little memory whatever
// stands in the file's place.
constexpr qint64 LargestSettingsFile = 1024 * 1024;
constexpr int MostSettingsLines = 10000;
// What the user is shown of a damaged line: its beginning.
constexpr qsizetype ShownOfLine = 80;

enum SettingsText : int {
    TextLineTooLong = 5971,
    TextFileTooLong = 5972,
    TextNumberOutOfRange = 5973,
    TextValueNotUsable = 5974,
    TextNoRegularFile = 5975,
    TextReadNotPermitted = 5976,
    TextFileNotThere = 5977,
    TextSystemCannotRead = 5978,
};

QString excerpt(const QString& line) {
    return line.size() <= ShownOfLine ? line : line.left(ShownOfLine) + QStringLiteral("...");
}

// Why a value stopped the reading, in the user's words; the raw text goes to the warnings.
QString valueReason(const rt::RuntimeError& error) {
    return platform::LoadResText(error.number() == rt::ErrOverflow ? TextNumberOutOfRange
                                                                   : TextValueNotUsable);
}

// Why the file could not be opened or read, in the user's words: by the cause the system's error
// number has everywhere, a file where a folder of its path must stand telling that it is not
// there.
QString unreadableReason(platform::FileOpen opened, int error) {
    if (opened == platform::FileOpen::Irregular) return platform::LoadResText(TextNoRegularFile);
    switch (platform::CauseOfSystemError(error)) {
        case platform::Cause::Permission:
            return platform::LoadResText(TextReadNotPermitted);
        case platform::Cause::NotThere:
            return platform::LoadResText(TextFileNotThere);
        default:
            return platform::LoadResText(TextSystemCannotRead);
    }
}

// A file that cannot be read at all: nothing of it is known, and no save may write over it.
SettingsDamage unreadable(const QString& path, const QString& reason) {
    unreadableFile = path;
    SettingsDamage damage;
    damage.reason = reason;
    damage.unreadable = true;
    return damage;
}

// The file's bytes as far as the reading goes, found in one pass that keeps no more than the
// bounds allow: where each line begins and ends, and where and why the reading stops.
struct SettingsBytes {
    QByteArray bytes;  // at most LargestSettingsFile of them, and one more
    struct Line {
        qsizetype begin, end;  // without the line end
    };
    std::vector<Line> lines;  // up to and with the line the reading stops at
    enum class Stop { End, LineTooLong, FileTooLong } stop = Stop::End;
};

// `error` receives the system's error number of a read that failed: the bytes are then not the
// file's, whatever of it was read before.
SettingsBytes readBounded(const platform::RegularFile& file, int& error) {
    SettingsBytes read;
    read.bytes = file.readHead(LargestSettingsFile + 1, error);
    if (error) return read;
    const bool cut = read.bytes.size() > LargestSettingsFile;
    if (cut) read.bytes.truncate(LargestSettingsFile);
    const QByteArray& b = read.bytes;
    qsizetype begin = 0;
    while (begin < b.size()) {
        const qsizetype newline = b.indexOf('\n', begin);
        const bool ended = newline >= 0;
        const qsizetype end = ended ? newline : b.size();
        read.lines.push_back({begin, end});
        if (end - begin > LongestLineBytes) {
            read.stop = SettingsBytes::Stop::LineTooLong;
            return read;
        }
        // A line the bound cuts, or one past the most lines, is where the file goes on too far.
        if ((!ended && cut) || qsizetype(read.lines.size()) > MostSettingsLines) {
            read.stop = SettingsBytes::Stop::FileTooLong;
            return read;
        }
        begin = end + 1;
        // The last line of a file ending in a line end is an empty one, as a split gives it;
        // where the bound ends the bytes, the next line is where the file goes on too far.
        if (ended && begin == b.size()) {
            read.lines.push_back({begin, begin});
            if (cut) read.stop = SettingsBytes::Stop::FileTooLong;
        }
    }
    return read;
}

// What the disk holds at the settings file's place, as far as the reading goes.
struct SettingsFile {
    enum class Found { Missing, LinkLeadsNowhere, Unreadable, Read } found = Found::Missing;
    QString linkTarget;  // of a link that leads nowhere
    platform::FileOpen opened = platform::FileOpen::Failed;
    int error = 0;  // the system's reason of a file that could not be opened or read
    SettingsBytes read;
};

// Looks at the file, opens it and reads it: on the worker, every step through the disk layer.
SettingsFile readSettingsFile(const QString& path) {
    SettingsFile file;
    // The user's link whose target is missing (a disk that is away) is read as a file that
    // cannot be read: no save makes a file where it leads, nor replaces the link.
    if (const QFileInfo info(path); info.isSymLink() && !info.exists()) {
        file.found = SettingsFile::Found::LinkLeadsNowhere;
        file.linkTarget = platform::LinkTargetOf(path);
        return file;
    }
    if (!QFile::exists(path)) return file;
    // Opened so that nothing waits: a FIFO or a device there is a file that cannot be read.
    platform::RegularFile opened(path);
    file.opened = opened.open(file.error);
    if (file.opened != platform::FileOpen::Opened) {
        file.found = SettingsFile::Found::Unreadable;
        return file;
    }
    // A read the system refused, at the first byte or part-way, is no end of the file: what
    // follows is not known, and no save may write over it.
    file.read = readBounded(opened, file.error);
    file.found = file.error ? SettingsFile::Found::Unreadable : SettingsFile::Found::Read;
    return file;
}

}  // namespace

std::optional<SettingsDamage> LoadSettings(const QString& path, SettingsWindow& window) {
    clsToken token;
    settingsfile::setSyntax(token);

    // What this read finds decides whether a save may write the file.
    if (unreadableFile == path) unreadableFile.clear();
    // Looked at, opened and read on a worker while the window's events go on: a disk that hangs
    // never holds the window. The lines are taken in here, on the caller's thread.
    SettingsFile file;
    platform::RunOffWindowThread([&] { file = readSettingsFile(path); });
    switch (file.found) {
        case SettingsFile::Found::Missing:
            return std::nullopt;
        case SettingsFile::Found::LinkLeadsNowhere:
            return unreadable(path, platform::LoadResText(TextLinkLeadsNowhere, {file.linkTarget}));
        case SettingsFile::Found::Unreadable:
            // Nothing of it is known: the defaults stay, and no save may write over it. The
            // system's own words go to the warnings only.
            qWarning("Settings file %s cannot be read: %s", qPrintable(path),
                     file.opened == platform::FileOpen::Irregular ? "it is no regular file"
                                                                  : std::strerror(file.error));
            return unreadable(path, unreadableReason(file.opened, file.error));
        case SettingsFile::Found::Read:
            break;
    }
    const SettingsBytes& read = file.read;
    const bool stopped = read.stop != SettingsBytes::Stop::End;
    const qsizetype lineCount = qsizetype(read.lines.size());
    // UTF-8 when every line read whole is, else Latin-1 throughout (a file of an older
    // installation); the beginning of the line the reading stops at is taken the same way, a
    // character its end cuts short shown as one that cannot be read.
    const qsizetype wholeEnd = stopped ? read.lines.back().begin : qsizetype(read.bytes.size());
    const QByteArrayView whole(read.bytes.constData(), wholeEnd);
    const bool isUtf8 = whole.isValidUtf8();
    auto decode = [&](qsizetype begin, qsizetype end) {
        const QByteArrayView bytes(read.bytes.constData() + begin, end - begin);
        return isUtf8 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
    };
    if (damagedFile == path) damagedFile.clear();
    for (qsizetype i = 0; i < lineCount; ++i) {
        const SettingsBytes::Line& at = read.lines[size_t(i)];
        const bool last = i + 1 == lineCount;
        // Of the line the reading stops at, no more than a line's bytes is taken.
        QString line = decode(
            at.begin, stopped && last ? std::min(at.end, at.begin + LongestLineBytes + 1) : at.end);
        const int lineNumber = int(i + 1);
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        QString reason;
        try {
            if (stopped && last && read.stop == SettingsBytes::Stop::FileTooLong) {
                qWarning("Settings file %s goes on past %lld bytes or %d lines", qPrintable(path),
                         LargestSettingsFile, MostSettingsLines);
                reason = platform::LoadResText(TextFileTooLong);
            } else if (line.size() > LongestLine || (stopped && last)) {
                qWarning("Settings file %s: line %d is longer than %lld characters",
                         qPrintable(path), lineNumber, static_cast<long long>(LongestLine));
                reason = platform::LoadResText(TextLineTooLong);
            } else {
                token.setSource(line);
                if (token.TokenCount() < 2) continue;
                settingsfile::applyLine(token.Tokens(0).toUpper(), token, window);
                continue;
            }
        } catch (const rt::RuntimeError& e) {
            qWarning("Settings file %s: reading stopped at line %d: %s", qPrintable(path),
                     lineNumber, qPrintable(e.description()));
            reason = valueReason(e);
        }
        // Reading ends at the first bad value; what was read before it stays. The later
        // settings are still in the file, which the next save keeps beside the new one. The
        // line is told by its number and its beginning: it may be of any length.
        damagedFile = path;
        const bool tooLong = stopped && last && read.stop == SettingsBytes::Stop::FileTooLong;
        return SettingsDamage{lineNumber, excerpt(line), reason, false, tooLong};
    }
    return std::nullopt;
}

}  // namespace core
