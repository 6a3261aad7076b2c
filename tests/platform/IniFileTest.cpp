/*
 * Parses one INI text with a byte order mark, a comment, repeated sections and keys and a broken
 * header, then looks up values and section names in it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/IniFile.h"

namespace nimbrel {
namespace {

TEST(IniFile, LooksUpKeysWithoutLetterCaseAndFirstOneWins) {
    const IniFile ini = IniFile::Parse("\xEF\xBB\xBF[General]\n"
                                       "Version = 2 \n"
                                       "; Path=comment\n"
                                       "[Profile0]\n"
                                       "Path=first\n"
                                       "Path=second\n"
                                       "[general]\n"
                                       "Version=3\n"
                                       "Extra=from the repeated section\n"
                                       "[Broken\n"
                                       "Orphan=1\n");
    struct Case {
        const char* section;
        const char* key;
        std::optional<std::string> expected;
    };
    // Repeated sections act as one for look-up: Version is 2 from [General], not 3 from [general],
    // yet Extra is found in the later one.
    const Case cases[] = {
        {"GENERAL", "version", "2"},
        {"General", "Extra", "from the repeated section"},
        {"Profile0", "Path", "first"},
        {"Profile0", "; Path", std::nullopt},
        {"Profile1", "Path", std::nullopt},
        {"General", "Orphan", "1"}, // a header without "]" opens no section
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.Value(c.section, c.key), c.expected) << c.section << '/' << c.key;
    // Names keep their spelling and file order, and the repeat in another letter case is listed on
    // its own.
    EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"General", "Profile0", "general"}));
}

} // namespace
} // namespace nimbrel
