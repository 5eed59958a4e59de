/*
 * Checks that scrambling writes two characters, each with a code of 70 or more, for every input
 * character. Encoding doubles the length once more. Decoding restores any text, including
 * non-ASCII. A lone last character is dropped, and "!!" raises a runtime error.
 */
#include <gtest/gtest.h>

#include "core/settings/PasswordScramble.h"
#include "runtime/RuntimeError.h"

using namespace core;

TEST(Password, ScramblingExamples) {
    EXPECT_EQ(ScrambleText("abc"), "GLILKL");
    EXPECT_EQ(EncodePassword("abc"), "MJSJQJUJUJGK");
    EXPECT_EQ(UnscrambleText("GLILKL"), "abc");
    EXPECT_EQ(DecodePassword("MJSJQJUJUJGK"), "abc");
    EXPECT_EQ(UnscrambleText("GLILKLX"), "abc");  // a last unpaired character is ignored
    EXPECT_EQ(EncodePassword(""), "");
    for (const QString& p : {QStringLiteral("Pa55 w;rd'\t"), QStringLiteral("caf\u00e9"),
                             QStringLiteral("\u30d1\u30b9")}) {
        const QString stored = EncodePassword(p);
        EXPECT_EQ(stored.size() % 2, 0);
        for (QChar c : stored)
            EXPECT_GE(c.unicode(), 70);
        EXPECT_EQ(DecodePassword(stored), p);
    }
    EXPECT_THROW(UnscrambleText("!!"), rt::RuntimeError);
}
