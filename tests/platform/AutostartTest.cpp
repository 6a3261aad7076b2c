/*
 * Pins the text of an XDG autostart entry and the life of its file. Two tests pass paths to the
 * free functions that escape an Exec argument and a plain string value. The other two drive an
 * XdgAutostart over a temporary folder and read or write the entry file directly, so writing and
 * judging an entry are checked apart.
 */
#include <gtest/gtest.h>

#include "platform/XdgAutostart.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {

TEST(DesktopExecArgument, QuotesByDesktopEntryRules) {
    struct Case {
        const char* argument;
        const char* expected;
    };
    // Two layers of escaping apply: quoting puts a backslash before a quote, dollar or backslash,
    // then the string value rule doubles the backslashes. One backslash in the path thus becomes
    // two, then four in the file, written as eight here. A percent sign is doubled without quotes.
    const Case cases[] = {
        {"/usr/bin/nimbrel", "/usr/bin/nimbrel"},
        {"/opt/My Apps/nimbrel", "\"/opt/My Apps/nimbrel\""},
        {"/opt/a\"b/nimbrel", "\"/opt/a\\\\\"b/nimbrel\""},
        {"/opt/$HOME/nimbrel", "\"/opt/\\\\$HOME/nimbrel\""},
        {"/opt/100%/nimbrel", "/opt/100%%/nimbrel"},
        {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DesktopExecArgument(c.argument), c.expected) << c.argument;
}

TEST(XdgAutostart, EntryExistsExactlyWhenItsFileDoes) {
    test::TempDir dir;
    XdgAutostart autostart(dir / "autostart");
    EXPECT_FALSE(autostart.Exists("Nimbrel"));
    autostart.Remove("Nimbrel"); // missing: no error

    autostart.Set("Nimbrel", "/opt/My Apps/nimbrel");
    const auto file = dir / "autostart" / "nimbrel.desktop";
    ASSERT_TRUE(autostart.Exists("Nimbrel"));
    const std::string entry = test::ReadFile(file);
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    // The leading line break ties the match to a line start, so the TryExec line cannot satisfy
    // it.
    EXPECT_NE(entry.find("\nExec=\"/opt/My Apps/nimbrel\"\n"), std::string::npos);
    // Once the program is removed, the desktop skips the entry.
    EXPECT_NE(entry.find("\nTryExec=/opt/My Apps/nimbrel\n"), std::string::npos);
    EXPECT_FALSE(autostart.Outdated("Nimbrel"));
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);

    autostart.Remove("Nimbrel");
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(XdgAutostart, EntryWithoutTryExecIsOutdated) {
    test::TempDir dir;
    XdgAutostart autostart(dir / "autostart");
    EXPECT_FALSE(autostart.Outdated("Nimbrel")); // missing
    test::WriteFile(dir / "autostart" / "nimbrel.desktop",
                    "[Desktop Entry]\nType=Application\nName=Nimbrel\nExec=/usr/bin/nimbrel\n");
    EXPECT_TRUE(autostart.Outdated("Nimbrel"));
    // The extra argument in Exec and the missing Type and Name do not make the entry outdated.
    test::WriteFile(dir / "autostart" / "nimbrel.desktop",
                    "[Desktop Entry]\nExec=/usr/bin/nimbrel --x\nTryExec=/usr/bin/nimbrel\n");
    EXPECT_FALSE(autostart.Outdated("Nimbrel"));
}

TEST(DesktopStringValue, EscapesWhatAStringValueCannotHold) {
    // Unlike in an Exec argument, blanks and percent signs stay as they are.
    EXPECT_EQ(DesktopStringValue("/opt/My Apps/100%/nimbrel"), "/opt/My Apps/100%/nimbrel");
    EXPECT_EQ(DesktopStringValue("/opt/a\\b\nc\td"), "/opt/a\\\\b\\nc\\td");
}

} // namespace
} // namespace nimbrel
