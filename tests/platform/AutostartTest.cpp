/*
 * Checks the quoting of a program path for the Exec line of a desktop entry, and that an autostart
 * entry is a file which Set creates and Remove deletes.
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
    // Two layers of escaping add up: within quotes a backslash goes before the special character,
    // then every backslash is doubled, so " becomes \\" and one backslash becomes four. A percent
    // sign is doubled without needing quotes.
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

    // The autostart folder does not exist yet, so Set has to create it.
    autostart.Set("Nimbrel", "/opt/My Apps/nimbrel");
    const auto file = dir / "autostart" / "nimbrel.desktop";
    ASSERT_TRUE(autostart.Exists("Nimbrel"));
    const std::string entry = test::ReadFile(file);
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(entry.find("\nExec=\"/opt/My Apps/nimbrel\"\n"), std::string::npos);
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);

    autostart.Remove("Nimbrel");
    EXPECT_FALSE(std::filesystem::exists(file));
}

} // namespace
} // namespace nimbrel
