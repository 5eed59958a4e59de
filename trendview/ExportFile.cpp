#include "trendview/ExportFile.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>

#include "core/ErrorText.h"
#include "core/ModMain.h"
#include "core/SaveFolder.h"
#include "platform/FileReplacement.h"
#include "platform/OffWindowFile.h"
#include "platform/Waiting.h"
#include "runtime/RuntimeError.h"

namespace trendview {

namespace {

enum Text : int {
    TextExport = 5158,
    TextReplace = 5307,
    TextReplaceTitle = 5308,
    TextNotWritten = 5791,
    TextNoPicture = 5957,
};

constexpr int TabFilter = 2;  // "Tab csv" in the text filter list

// The lines of an export into the file that replaces the old one when it is whole, written
// in pieces of some 64 KB.
class FileSink : public LineSink {
  public:
    explicit FileSink(platform::FileReplacement& file) : file_(file) {}
    void write(const QString& text) override {
        pending_ += text.toUtf8();
        if (pending_.size() >= Piece) finish();
    }
    void finish() {
        file_.write(pending_);
        pending_.clear();
    }

  private:
    static constexpr qsizetype Piece = 64 * 1024;
    platform::FileReplacement& file_;
    QByteArray pending_;
};

// Tells the user that a file was not written, and why; the old file is still there.
void notWritten(platform::Dialogs& dialogs, const QString& path, const QString& reason) {
    dialogs.message(platform::LoadResText(TextNotWritten, {path, reason}),
                    platform::LoadResText(TextExport), platform::MsgIcon::Critical);
}

}  // namespace

QString ProposedExportName(const QString& last, const QString& extension) {
    QString name = QStringLiteral("Sample.") + extension;
    if (!last.isEmpty()) {
        name = QFileInfo(last).fileName();
        if (name.right(3).toUpper() != extension.toUpper())
            name = name.left(name.size() - 3) + extension;
    }
    return QDir(core::ProposedSaveFolder()).filePath(name);
}

std::optional<ExportChoice> AskExportFile(platform::Dialogs& dialogs, const QString& proposed,
                                          int filterText) {
    ExportChoice choice;
    const std::optional<QString> name =
        dialogs.saveFileName(platform::LoadResText(TextExport), proposed,
                             platform::LoadResText(filterText), choice.filter);
    if (!name) return std::nullopt;
    choice.path = *name;
    return choice;
}

bool MayReplace(platform::Dialogs& dialogs, const QString& path) {
    if (!QFileInfo::exists(path)) return true;
    return dialogs.message(platform::LoadResText(TextReplace),
                           platform::LoadResText(TextReplaceTitle), platform::MsgIcon::Question,
                           platform::MsgButtons::YesNo) == platform::MsgAnswer::Yes;
}

bool RunExport(platform::Dialogs& dialogs, QString& lastExportFile, const QString& extension,
               int filterText, const std::function<bool(const QString& path, int filter)>& write) {
    const std::optional<ExportChoice> choice =
        AskExportFile(dialogs, ProposedExportName(lastExportFile, extension), filterText);
    if (!choice) return false;
    // "No" ends the command as done, nothing written.
    if (!MayReplace(dialogs, choice->path)) return true;
    if (!write(choice->path, choice->filter)) return false;
    lastExportFile = choice->path;
    core::RememberSavedFile(choice->path);
    return true;
}

QString ExportSeparator(int filter) {
    return filter == TabFilter ? QStringLiteral("\t") : QStringLiteral(",");
}

namespace {

// Writes the file through `write` into a new file beside it, which then replaces it; a
// failure is told and leaves the old file as it was. The new file is made, put in place and,
// when it was not, removed off the window thread, as each piece is written: a disk that hangs
// never freezes the window.
bool replaceFile(platform::Dialogs& dialogs, const QString& path,
                 const std::function<void(platform::FileReplacement&)>& write) {
    platform::OffWindowFile<platform::FileReplacement> file;
    std::optional<QString> failure;
    try {
        file.make(path);
        write(*file);
        platform::RunOffWindowThread([&file] { file->commit(); });
    } catch (const std::exception& e) {
        failure = core::ShownCause(e);
    }
    // What was not put in place is gone before the failure is told.
    file.end();
    if (failure) notWritten(dialogs, path, *failure);
    return !failure;
}

}  // namespace

bool WriteExportFile(platform::Dialogs& dialogs, const QString& path,
                     const std::function<void(LineSink&)>& write) {
    return replaceFile(dialogs, path, [&](platform::FileReplacement& file) {
        FileSink sink(file);
        write(sink);
        sink.finish();
    });
}

bool WriteBitmapFile(platform::Dialogs& dialogs, const QString& path, const QImage& picture) {
    // Encoded first, so that the one write to the file can be checked.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "BMP")) {
        notWritten(dialogs, path, platform::LoadResText(TextNoPicture));
        return false;
    }
    return replaceFile(dialogs, path, [&](platform::FileReplacement& file) { file.write(bytes); });
}

}  // namespace trendview
