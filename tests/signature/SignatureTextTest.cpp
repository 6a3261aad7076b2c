#include <gtest/gtest.h>

#include "signature/HtmlEscape.h"
#include "signature/RtfEncode.h"
#include "signature/SignaturePlaceholders.h"
#include "signature/TextReplace.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {

TEST(ReplaceInLines, ReplacesCaseSensitivelyAndNeverSearchesInsertedText) {
    std::vector<std::string> lines{"%A% and %A%", "%a% stays", "", "x%A%%A%y"};
    ReplaceInLines(lines, "%A%", "<%A%>");
    EXPECT_EQ(lines, (std::vector<std::string>{"<%A%> and <%A%>", "%a% stays", "", "x<%A%><%A%>y"}));
}

TEST(ReplaceInLines, EmptyFindChangesNothing) {
    std::vector<std::string> lines{"abc"};
    ReplaceInLines(lines, "", "x");
    EXPECT_EQ(lines, std::vector<std::string>{"abc"});
}

struct IgnoreCaseCase {
    const char* text;
    const char* find;
    const char* replacement;
    const char* expected;
};

class ReplaceAllIgnoreCaseTest : public ::testing::TestWithParam<IgnoreCaseCase> {};

TEST_P(ReplaceAllIgnoreCaseTest, Replaces) {
    const IgnoreCaseCase& c = GetParam();
    EXPECT_EQ(ReplaceAllIgnoreCase(c.text, c.find, c.replacement), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAllIgnoreCaseTest,
    ::testing::Values(IgnoreCaseCase{"a %Weather% b %WEATHER% c %weather%", "%WEATHER%", "W", "a W b W c W"},
                      // the inserted value is not searched again by the same pair
                      IgnoreCaseCase{"%cookie%|%COOKIE%", "%COOKIE%", "[%cookie%]", "[%cookie%]|[%cookie%]"},
                      IgnoreCaseCase{"%%WEATHER%%", "%WEATHER%", "W", "%W%"},
                      IgnoreCaseCase{"%WEATHER", "%WEATHER%", "W", "%WEATHER"},
                      IgnoreCaseCase{"", "%WEATHER%", "W", ""}, IgnoreCaseCase{"xyz", "", "W", "xyz"},
                      // a find starting with a letter: both cases of it are candidates
                      IgnoreCaseCase{"Tag tAG tag ta", "TAG", "-", "- - - ta"},
                      IgnoreCaseCase{"aaaaab", "AAB", "!", "aaa!"},
                      // letters only fold in ASCII; other bytes compare exactly
                      IgnoreCaseCase{"\xC3\xA9\xC3\x89", "\xC3\x89", "E",
                                     "\xC3\xA9"
                                     "E"}));

// The one-pass replacement must give exactly what the pairs applied in turn
// give, also where one pair's value or position affects another's.
struct InTurnCase {
    const char* text;
    std::vector<Replacement> pairs;
};

class ReplaceAllInTurnTest : public ::testing::TestWithParam<InTurnCase> {};

TEST_P(ReplaceAllInTurnTest, GivesWhatThePairsInTurnGive) {
    const InTurnCase& c = GetParam();
    std::string inTurn = c.text;
    for (const Replacement& pair : c.pairs)
        inTurn = ReplaceAllIgnoreCase(inTurn, pair.Find, pair.With);
    EXPECT_EQ(ReplaceAllInTurnIgnoreCase(c.text, c.pairs), inTurn);
}

const std::vector<Replacement> kAbc{{"%A%", "1"}, {"%B%", "2"}, {"%C%", "3"}};
const std::vector<Replacement> kCba{{"%C%", "3"}, {"%B%", "2"}, {"%A%", "1"}};

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplaceAllInTurnTest,
    ::testing::Values(InTurnCase{"x %a% y %B% z %c%%A% 50% off %", kAbc}, InTurnCase{"no placeholder", kAbc},
                      InTurnCase{"", kAbc}, InTurnCase{"%%A%%", kAbc}, InTurnCase{"%A", kAbc},
                      // placeholders sharing a '%': the pair order decides
                      InTurnCase{"%A%B%C%", kAbc}, InTurnCase{"%A%B%C%", kCba}, InTurnCase{"%A%A%", kAbc},
                      // a value holding a later placeholder, or a '%'
                      InTurnCase{"%A% %B%", {{"%A%", "[%b%]"}, {"%B%", "2"}}},
                      InTurnCase{"%A% %B%", {{"%A%", "100%"}, {"%B%", "2"}}},
                      InTurnCase{"%A% %B%", {{"%B%", "%A%"}, {"%A%", "1"}}},
                      // a value that makes a placeholder with the '%' around it
                      InTurnCase{"%%A%%", {{"%A%", "B"}, {"%B%", "2"}}},
                      InTurnCase{"% %A% %", {{"%A%", "B"}, {"% B %", "2"}}},
                      InTurnCase{"%x%a% %b%%c% 10%", kAbc}, InTurnCase{"%X%A%B%", kAbc},
                      InTurnCase{"%A%", {{"%A%", "1"}, {"%A%", "2"}}}, InTurnCase{"%A% x", {{"", "1"}}},
                      InTurnCase{"TAG tag", {{"TAG", "1"}}}));

// A sealed value goes in as it stands: no later pair looks inside it, nor
// across it, whether the one pass or the pairs in turn make the text.
struct SealedCase {
    const char* text;
    std::vector<Replacement> pairs;
    const char* expected;
};

class SealedValueTest : public ::testing::TestWithParam<SealedCase> {};

TEST_P(SealedValueTest, IsNeverSearchedByALaterPair) {
    EXPECT_EQ(ReplaceAllInTurnIgnoreCase(GetParam().text, GetParam().pairs), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SealedValueTest,
    ::testing::Values(
        // the one pass: a sealed value may hold '%' and placeholders
        SealedCase{"%A% %B%", {{"%A%", "[%b%] 100%", true}, {"%B%", "2"}}, "[%b%] 100% 2"},
        SealedCase{"%A%%B%", {{"%A%", "%B", true}, {"%B%", "2"}}, "%B2"},
        // the pairs in turn: an unsealed value holding '%' ...
        SealedCase{"%A% %B% %C%", {{"%A%", "%C%", true}, {"%B%", "%C%"}, {"%C%", "3"}}, "%C% 3 3"},
        SealedCase{"%A%", {{"%A%", "%B%"}, {"%B%", "x%C%", true}, {"%C%", "3"}}, "x%C%"},
        // ... or '%' of the text around a sealed value that could meet
        SealedCase{"%%A%%", {{"%A%", "B", true}, {"%B%", "2"}}, "%B%"},
        SealedCase{"%COO%A%KIE%", {{"%A%", "", true}, {"%COOKIE%", "1"}}, "%COOKIE%"},
        // unsealed neighbours still form a placeholder, as they always did
        SealedCase{"%COO%A%KIE% %S%", {{"%S%", "", true}, {"%A%", ""}, {"%COOKIE%", "1"}}, "1 "}));

// Placeholders at every offset of the eight-byte words the '%' signs are
// sought in and in the shorter rest at the end, among bytes beyond ASCII.
TEST(ReplaceAllInTurnIgnoreCase, PlaceholdersAtEveryOffset) {
    for (std::size_t shift = 0; shift < 17; ++shift) {
        const std::string text = std::string(shift, 'x') + "%A% \xA5"
                                                           "B\xA5 %b%%C% 5% \xC3\xA5%c%";
        std::string inTurn = text;
        for (const Replacement& pair : kAbc)
            inTurn = ReplaceAllIgnoreCase(inTurn, pair.Find, pair.With);
        EXPECT_EQ(ReplaceAllInTurnIgnoreCase(text, kAbc), inTurn) << shift;
        EXPECT_EQ(inTurn, std::string(shift, 'x') + "1 \xA5"
                                                    "B\xA5 23 5% \xC3\xA5"
                                                    "3")
            << shift;
    }
}

TEST(PlaceholderText, ContainsAPlaceholderAsWrittenAlsoOnceAppended) {
    EXPECT_TRUE(PlaceholderText("a line %SIGN_NIMBREL% here").Contains("%SIGN_NIMBREL%"));
    for (const char* text : {"", "%sign_nimbrel%", "%SIGN_NIMBREL", "SIGN_NIMBREL%", "%SIGN_%NIMBREL%"})
        EXPECT_FALSE(PlaceholderText(text).Contains("%SIGN_NIMBREL%")) << text;
    PlaceholderText text("the first lines of a template, 100% of them\n");
    text.Append("%SIGN_NIMBREL%\n");
    EXPECT_TRUE(text.Contains("%SIGN_NIMBREL%"));
    EXPECT_EQ(text.ReplaceAllInTurn(std::vector<Replacement>{{"%SIGN_NIMBREL%", "by us"}}),
              "the first lines of a template, 100% of them\nby us\n");
}

// More placeholders than the index of the one pass takes.
TEST(ReplaceAllInTurnIgnoreCase, LongListsOfPlaceholders) {
    std::vector<std::string> names, values;
    for (int i = 0; i < 70; ++i) {
        names.push_back("%P" + std::to_string(i) + "%");
        values.push_back("v" + std::to_string(i));
    }
    std::vector<Replacement> pairs;
    for (std::size_t i = 0; i < names.size(); ++i)
        pairs.push_back({names[i], values[i]});
    const std::string text = "%p0% %P69%%P5% %P70% 5%";
    EXPECT_EQ(ReplaceAllInTurnIgnoreCase(text, pairs), "v0 v69v5 %P70% 5%");
    pairs.resize(60);
    EXPECT_EQ(ReplaceAllInTurnIgnoreCase(text, pairs), "v0 %P69%v5 %P70% 5%");
}

struct PercentCase {
    const char* text;
    const char* expected;
};

class PercentEncodePathTest : public ::testing::TestWithParam<PercentCase> {};

TEST_P(PercentEncodePathTest, EncodesTheListedBytesOnly) {
    EXPECT_EQ(PercentEncodePath(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PercentEncodePathTest,
                         ::testing::Values(PercentCase{"/opt/My Apps/nimbrel/", "/opt/My%20Apps/nimbrel/"},
                                           PercentCase{"#%*+<>", "%23%25%2A%2B%3C%3E"},
                                           PercentCase{"C:\\Program Files\\", "C:\\Program%20Files\\"},
                                           PercentCase{"a\tb\x1F"
                                                       "c\x7F",
                                                       "a%09b%1Fc\x7F"},
                                           PercentCase{"caf\xC3\xA9", "caf%C3%A9"},
                                           PercentCase{"a-b_c.d~e!$&'(),;=?@[]", "a-b_c.d~e!$&'(),;=?@[]"}));

TEST(ImagePathValue, AppDirWithABlank) {
    EXPECT_EQ(ImagePathValue("/opt/My Apps/nimbrel/"), "file:///opt/My%20Apps/nimbrel/templates/images/");
}

TEST(CreatedBy, PlainAndLinkForms) {
    EXPECT_EQ(CreatedByLine("https://h.example/"), "Created by Nimbrel v1.00 \u2022 https://h.example/");
    EXPECT_EQ(CreatedByLinkLine("https://h.example/"),
              "Created by Nimbrel v1.00 \u2022 <a href=\"https://h.example/\">https://h.example/</a>");
}

TEST(DateTimeText, TimeLeftOutOnlyAtMidnightSharp) {
    test::FakeClock clock;
    clock.Set({2026, 3, 4, 0, 0, 0, 500});
    EXPECT_EQ(DateTimeText(clock), "03/04/2026");
    clock.Set({2026, 3, 4, 0, 0, 1, 0});
    EXPECT_EQ(DateTimeText(clock), "03/04/2026 00:00:01");
    clock.Set({2026, 3, 4, 12, 0, 0, 0});
    EXPECT_EQ(DateTimeText(clock), "03/04/2026 12:00:00");
}

TEST(HtmlEscape, EscapesTheFourCharacters) {
    EXPECT_EQ(HtmlEscape("a&b<c>d\"e'f\u00B0"), "a&amp;b&lt;c&gt;d&quot;e'f\u00B0");
}

TEST(RtfEncodeNonAscii, EscapesEveryCharacterBeyondAscii) {
    struct Case {
        const char* utf8;
        const char* rtf;
    };
    const Case cases[] = {
        {"{\\rtf1\\b plain}", "{\\rtf1\\b plain}"},
        {"46F\u00B0", "46F\\u176?"},
        {"a \u2022 b", "a \\u8226? b"},
        {"\u20AC", "\\u8364?"},
        {"\uFFFD", "\\u-3?"},                  // above 0x7FFF: signed 16-bit
        {"\U0001F600", "\\u-10179?\\u-8704?"}, // beyond the first plane: surrogate pair
    };
    for (const Case& c : cases)
        EXPECT_EQ(RtfEncodeNonAscii(c.utf8), c.rtf) << c.utf8;
}

} // namespace
} // namespace nimbrel
