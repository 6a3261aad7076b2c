#include <gtest/gtest.h>

#include "core/Text.h"

namespace nimbrel {
namespace {

TEST(CapitalizeWords, OnlyAsciiLettersChangeCase) {
    EXPECT_EQ(CapitalizeWords("partly cloudy"), "Partly Cloudy");
    EXPECT_EQ(CapitalizeWords("MOSTLY  CLOUDY"), "Mostly  Cloudy");
    EXPECT_EQ(CapitalizeWords(""), "");
    EXPECT_EQ(CapitalizeWords(" x"), " X");
    EXPECT_EQ(CapitalizeWords("\u00E9T\u00C9"), "\u00E9t\u00C9");
}

TEST(ReplaceAll, ReplacesLeftToRightWithoutSearchingWhatItInserted) {
    struct Case {
        const char* text;
        const char* find;
        const char* replacement;
        const char* expected;
    };
    const Case cases[] = {
        {"10:0 to 12:0", ":0", "", "10 to 12"},
        {"aaa", "aa", "b", "ba"},    // matches do not overlap
        {"a", "a", "aa", "aa"},      // the inserted text is not searched again
        {"abc", "", "x", "abc"},     // an empty search text changes nothing
        {"abc", "abcd", "x", "abc"}, // longer than the text
        {"", "a", "b", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplaceAll(c.text, c.find, c.replacement), c.expected) << c.text << " / " << c.find;
}

TEST(BackslashEscaped, EscapesOnlyTheNamedCharactersControlOnesAsTheirLetters) {
    struct Case {
        const char* text;
        const char* special;
        const char* expected;
    };
    const Case cases[] = {
        {"a\\b\tc\nd\re", "\\\t\n\r", "a\\\\b\\tc\\nd\\re"},
        {"a\tb", "\\\n\r", "a\tb"}, // a tab left out of the set stays a tab
        {"say \"hi\"", "\\\"", "say \\\"hi\\\""},
        {"\n\n", "\n", "\\n\\n"},
        {"plain", "\\\n", "plain"},
        {"", "\\", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackslashEscaped(c.text, c.special), c.expected) << c.text;
}

} // namespace
} // namespace nimbrel
