/*
 * Builds fonts from a face, a size and style flags, gives them to a window, its controls and its
 * frames, and puts the Japanese fallback face into a family's substitution list. The six-flag
 * DisplayFont starts from the three-argument one and then registers the fallback for the family
 * the font resolves to.
 */
#include "platform/gui/Fonts.h"

#include <algorithm>

#include <QFont>
#include <QStringList>
#include <QWidget>

namespace platform {

QFont DisplayFont(const QString& family, double points, bool bold) {
    QFont font;
    if (!family.isEmpty()) font.setFamily(family);
    // A size of zero or less counts as unset and becomes 9 points.
    font.setPointSizeF(points > 0 ? points : 9);
    font.setBold(bold);
    return font;
}

QFont DisplayFont(const QString& family, double points, bool bold, bool italic, bool underline,
                  bool strikeOut) {
    QFont font = DisplayFont(family, points, false);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    font.setItalic(italic);
    font.setUnderline(underline);
    font.setStrikeOut(strikeOut);
    // The family is read back from the font, so with no face given the fallback is registered for
    // the default face.
    PreferProportionalJapanese(font.family());
    return font;
}

void ApplyWindowFont(QWidget& window, const QFont& font, const std::vector<QWidget*>& controls,
                     const std::vector<QWidget*>& frames) {
    window.setFont(font);
    // A frame gets its bold font alone: set to the plain one first, it and every control in it
    // would change their font twice, each change laying them out again.
    for (QWidget* control : controls)
        if (std::find(frames.begin(), frames.end(), control) == frames.end())
            control->setFont(font);
    QFont bold = font;
    bold.setWeight(QFont::Bold);
    for (QWidget* frame : frames)
        frame->setFont(bold);
}

void PreferProportionalJapanese(const QString& family) {
    const QString fallback = QString::fromLatin1(JapaneseFallbackFamily);
    if (family.isEmpty() || family == fallback) return;
    QStringList substitutes = QFont::substitutes(family);
    if (substitutes.contains(fallback)) return;
    substitutes.prepend(fallback);
    // Removed and inserted again so that the fallback stands first, ahead of the substitutes
    // already listed.
    QFont::removeSubstitutions(family);
    QFont::insertSubstitutions(family, substitutes);
}

}  // namespace platform
