#include "printing/JobOutput.h"

#include <QDir>
#include <optional>

#include "core/SerialLog.h"
#include "platform/FileSteps.h"
#include "platform/StringTable.h"
#include "platform/Waiting.h"
#include "runtime/RuntimeError.h"

namespace printing {

namespace {

enum Text : int {
    TextPagesNotWhole = 5949,
};

// The document goes to the disk in pieces of this size: a piece more in memory at a time.
constexpr qint64 Piece = 1024 * 1024;

}  // namespace

std::unique_ptr<JobOutput> JobOutput::pdf(const QString& file) {
    std::unique_ptr<JobOutput> out(new JobOutput);
    out->pdf_.make(file);
    return out;
}

std::unique_ptr<JobOutput> JobOutput::spool() {
    std::unique_ptr<JobOutput> out(new JobOutput);
    out->spool_.make(QDir::temp().filePath(QStringLiteral("QM73-print")), mode_t(0600));
    return out;
}

JobOutput::~JobOutput() = default;

QString JobOutput::write() {
    // The disk's refusal is kept apart from a failure of a handler that ran while the window
    // waited: only the former says that the pages were not written.
    std::optional<QString> refused;
    platform::RunOffWindowThread([this, &refused] {
        try {
            const qint64 size = pages_.size();
            for (qint64 at = 0; at < size; at += Piece) {
                const QByteArray piece = pages_.read(at, Piece);
                if (pdf_)
                    pdf_->write(piece);
                else
                    spool_->write(piece);
            }
        } catch (const platform::FileStepError& e) {
            refused = e.description();
        }
    });
    if (refused) {
        core::LogDetail(*refused);
        throw rt::RuntimeError(rt::ErrPathAccess, platform::LoadResText(TextPagesNotWhole));
    }
    return pdf_ ? pdf_->temporaryPath() : spool_->path();
}

void JobOutput::commit() {
    if (pdf_) platform::RunOffWindowThread([this] { pdf_->commit(); });
}

void JobOutput::finish() {
    pdf_.end();
    spool_.end();
}

}  // namespace printing
