#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <sys/stat.h>

#include "signature/CookiePicker.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {

TEST(PickCookie, OneLineFileAlwaysGivesThatLine) {
    test::TempDir dir;
    test::WriteFile(dir / "one.txt", "The only cookie\r\n");
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(PickCookie(dir / "one.txt"), "The only cookie");
}

TEST(PickCookie, EveryLineIsPickedOverManyRuns) {
    test::TempDir dir;
    // CR, LF and CR LF line ends, no final break, a Windows-1252 byte.
    test::WriteFile(dir / "many.txt", "first\rsecond\nthird\r\nfourth \x93quoted\x94");
    // Counts how often each text comes back; a CR LF wrongly split in two would show up as a
    // fifth, empty entry.
    std::map<std::string, int> seen;
    for (int i = 0; i < 2000; ++i)
        ++seen[PickCookie(dir / "many.txt")];
    EXPECT_EQ(seen.size(), 4u);
    // An even choice gives about 500 of 2000 to each line, so 300 is far below chance variation.
    for (const char* line : {"first", "second", "third", "fourth \u201Cquoted\u201D"})
        EXPECT_GT(seen[line], 300) << line;
}

// The designer's preview picks from whatever the setting names: a FIFO is
// refused without waiting for a writer, a device without reading it.
TEST(PickCookie, FifoOrDeviceIsRefusedAtOnce) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir / "zero");
    for (const char* name : {"fifo", "zero"})
        EXPECT_THROW(
            try { PickCookie(dir / name); } catch (const std::runtime_error& error) {
                EXPECT_NE(std::string(error.what()).find("it is not a regular file"), std::string::npos)
                    << error.what();
                throw;
            },
            std::runtime_error)
            << name;
}

TEST(PickCookie, EmptyFileGivesEmptyText) {
    test::TempDir dir;
    test::WriteFile(dir / "empty.txt", "");
    EXPECT_EQ(PickCookie(dir / "empty.txt"), "");
}

TEST(PickCookie, MissingFileThrowsNamingIt) {
    test::TempDir dir;
    try {
        PickCookie(dir / "absent.txt");
        FAIL() << "no error for a missing file";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("absent.txt"), std::string::npos);
    }
}

} // namespace
} // namespace nimbrel
