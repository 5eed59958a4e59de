// Where a line of a box, of the status log or of a notice may begin: English between words, a
// path after its "/" but never after a hyphen inside it, Japanese between any two characters but
// never before a closing mark or a small kana, nor after an opening bracket.
#include <gtest/gtest.h>

#include "platform/LineBreaks.h"

namespace {

// Each text with a "|" wherever a line may begin.
const char* const Cases[] = {
    // English between words; a path's folder names whole, the path wrapped after its "/".
    "The |lock |file /|tmp/|app_tests-tdgeIe/|QM73.lock |cannot |be |made.",
    "/|home/|operator/.local/|share/|qm73-data/|Data/|26/05/|iv01080000_QM73-0123456789.Dat",
    // A hyphen outside a path is a place to wrap as any other.
    "Download |(3 |of |6) |failed: |non-|stop",
    // Japanese between characters, a small kana, a prolonged sound or a closing mark kept with
    // what comes before it, an opening bracket with what follows.
    "ロッ|ク|ファ|イ|ル|が|な|い|と|プ|ロ|グ|ラ|ム|は|動|作|で|き|な|い|た|め、|終|了|し|ま|す。",
    "ちょっ|と|待っ|て|く|だ|さ|い。|キャッ|シュ、|ジャー|ナ|ル、|「確|認」|し|て|い|ま|す|"
    "（シャッ|ト|ダ|ウ|ン）。",
    "QM-73|の|電|源|が|入っ|て|い|る|こ|と|を|確|認|し|て|く|だ|さ|い。",
    // A path in a Japanese sentence.
    "ファ|イ|ル /|tmp/|app_tests-tdgeIe/|QM73.lock |を|作|成|で|き|ま|せ|ん。",
};

}  // namespace

TEST(LineBreaks, WhereALineMayBegin) {
    for (const char* marked : Cases) {
        QString text;
        QList<qsizetype> expected;
        for (const QChar c : QString::fromUtf8(marked)) {
            if (c == u'|')
                expected.append(text.size());
            else
                text += c;
        }
        EXPECT_EQ(platform::LineBreaks(text), expected) << marked;
    }
    EXPECT_TRUE(platform::LineBreaks(u"").isEmpty());
}
