#pragma once

#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

#include "mainwindow/library/LibraryKeys.h"

namespace library {

// What a node of the log tree or an item of the log list stands for. The tree and the list keep
// their keys as text ("value letter", the controls' own keys); the library reads such a text
// once, where a control hands it over, and goes by this value from there on: the letter (the
// last character, after a blank) says what it stands for, the value (all before that blank)
// which one.
// - The root is "0 #".
// - A grouping node's value is its parent's value, a unit separator and its own grouping text
//   (the first level has only its own), so that serial "A1" with station "23" and serial "A12"
//   with station "3" never meet in one key.
// - A kind node takes its folder node's value.
// - A stored download's value is its Log_Head.SeqNo, however large (one beyond a Long is listed
//   and deleted, never opened); one whose kind cannot be read has a letter of its own.
// A text of any other shape stands for nothing: no node or item has it.
class LibraryKey {
  public:
    enum class Kind {
        None,            // a text no node or item has
        Root,            // the root of the tree: every download
        Grouping,        // a serial number, station, user or folder node
        LogKind,         // a kind node under a folder
        Download,        // a stored download of a kind
        UnreadableKind,  // a stored download whose kind cannot be read
    };

    LibraryKey() = default;
    // The key of a control's text.
    static LibraryKey parse(const QString& text);
    static LibraryKey root();
    // The grouping node of `level` with `text` under the node of `parent` (the root or a node
    // of the level above).
    static LibraryKey grouping(const LibraryKey& parent, Level level, const QString& text);
    // The node of `kind` under the folder node `folder`.
    static LibraryKey kindNode(const LibraryKey& folder, const KindInfo& kind);
    static LibraryKey download(int64_t seqNo, const KindInfo& kind);
    static LibraryKey unreadableKind(int64_t seqNo);

    Kind kind() const { return kind_; }
    QChar letter() const { return letter_; }
    // Of a grouping node.
    std::optional<Level> level() const { return level_; }
    // Of a kind node or of a download of a kind; nullptr otherwise.
    const KindInfo* logKind() const;
    // The number of a stored download, however large.
    std::optional<int64_t> number() const { return number_; }
    // The SeqNo of a stored download; nullopt when its number lies beyond a Long.
    std::optional<int32_t> seqNo() const;

    bool isRoot() const { return kind_ == Kind::Root; }
    // The root, a grouping node or a kind node: what the tree holds and the list lists under.
    bool isNode() const;
    // A stored download, of a kind or not.
    bool isDownload() const { return kind_ == Kind::Download || kind_ == Kind::UnreadableKind; }

    // The control's key; empty for a key of no node or item.
    QString text() const;

    bool operator==(const LibraryKey& other) const = default;

  private:
    LibraryKey(Kind kind, QChar letter, QString value);

    Kind kind_ = Kind::None;
    QChar letter_;
    std::optional<Level> level_;
    std::optional<int64_t> number_;
    QString value_;
};

}  // namespace library
