/*
 * Checks helpers for text and files: first line ends, decoding, UTF-8 encoding and ASCII letter
 * case on plain strings, then reading, listing and replacing files in temporary folders. A
 * replacement is written to a hidden temporary beside its target and renamed over it, so many of
 * the later tests look at what stays in the folder. Old temporaries of known targets must go,
 * while fresh, used or foreign files must stay. FileReplacementBatch does this for several files,
 * which Add collects and Commit puts in place.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/FolderListing.h"
#include "platform/StaleTemporaries.h"
#include "platform/TextFile.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {

using Lines = std::vector<std::string>;

TEST(SplitLines, EndsLinesAtCrLfOrCrLf) {
    struct Case {
        std::string text;
        Lines expected;
    };
    // A line end closes a line and does not open another, so "a\r\nb\r\n" gives two lines and a
    // single "\n" gives one empty line. Empty text has no line at all.
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}}, // LF then CR: two line ends
        {"\n", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitLines(c.text), c.expected) << testing::PrintToString(c.text);
}

TEST(JoinLinesCrLf, EndsEveryLineWithCrLf) {
    // The last line gets an end too, so text that had none there gains one when it is split and
    // joined.
    EXPECT_EQ(JoinLinesCrLf({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(JoinLinesCrLf({}), "");
}

TEST(DecodeText, KeepsUtf8AndConvertsWindows1252) {
    EXPECT_EQ(DecodeText("46F\u00B0 caf\u00E9"), "46F\u00B0 caf\u00E9");
    // B0 cannot start a UTF-8 sequence, so the text is not valid UTF-8 and is read as
    // Windows-1252, where B0 is the degree sign.
    EXPECT_EQ(DecodeText("46F\xB0"), "46F\u00B0");
    // These bytes tell Windows-1252 from Latin-1, which has control characters from 80 to 9F
    // instead of the bullet, the euro sign and the dash.
    EXPECT_EQ(DecodeText("\x95 \x80 \x96"), "\u2022 \u20AC \u2013");
    EXPECT_EQ(DecodeText("caf\xE9"), "caf\u00E9");
    // Invalid UTF-8 shapes fall back to Windows-1252 as a whole.
    EXPECT_EQ(DecodeText("\xC3"), "\u00C3");
    EXPECT_EQ(DecodeText("\xC0\xAF"), "\u00C0\u00AF");           // overlong '/'
    // As UTF-8 these three bytes would stand for U+D800, which is not allowed, so each byte
    // becomes a character of its own.
    EXPECT_EQ(DecodeText("\xED\xA0\x80"), "\u00ED\u00A0\u20AC"); // surrogate
    // Long ASCII runs are checked a word at a time; what follows them still counts.
    EXPECT_EQ(DecodeText("abcdefgh\xE9"), "abcdefgh\u00E9");
    // Sixteen letters fill two words of 8 bytes before the sequence starts. In the next case the
    // stray lead byte is the sixteenth byte, the last of its word.
    EXPECT_EQ(DecodeText("abcdefghijklmnop\xC3\xA9qrstuvwxyz"), "abcdefghijklmnop\u00E9qrstuvwxyz");
    EXPECT_EQ(DecodeText("abcdefghijklmno\xC3"), "abcdefghijklmno\u00C3");
}

// Ending the lines in one pass gives what splitting and joining them gives.
// Each length of sequence at both of its ends.
TEST(AppendUtf8, EncodesEachLengthOfSequence) {
    // The length grows at 0x80, 0x800 and 0x10000, and 0x10FFFF is the last code point. For
    // example, 0x20AC splits into the bits 0010, 000010 and 101100, which give E2, 82 and AC.
    const std::pair<char32_t, std::string> cases[] = {
        {U'A', "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1E950, "\xF0\x9E\xA5\x90"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& [cp, utf8] : cases) {
        // Starting with a letter shows that the sequence is appended and the text before it is
        // kept.
        std::string out = "x";
        AppendUtf8(out, cp);
        EXPECT_EQ(out, "x" + utf8) << std::hex << static_cast<unsigned>(cp);
        EXPECT_TRUE(IsValidUtf8(out));
    }
}

TEST(EndLinesWith, EndsEachLineAsSplittingAndJoiningDoes) {
    // Mixed ends are the hard cases: in "x\r\r\ny" the first CR ends a line alone and the next
    // belongs to the LF, which gives x, an empty line and y.
    for (const std::string text : {"", "a", "a\r\nb\r\n", "a\nb", "a\rb\r", "a\r\n\r\nb", "a\n\rb", "\n",
                                   "\r", "x\r\r\ny", "\r\n\r", "long line without an end at all"}) {
        EXPECT_EQ(EndLinesWith(text, "\r\n"), JoinLinesCrLf(SplitLines(text)))
            << testing::PrintToString(text);
        // Splitting has used up every CR of the text, so those erased here are the ones that
        // joining put in, and what remains ends each line with LF.
        std::string lf = JoinLinesCrLf(SplitLines(text));
        std::erase(lf, '\r');
        EXPECT_EQ(EndLinesWith(text, "\n"), lf) << testing::PrintToString(text);
    }
}

// Names in files and the store compare the same in every locale, and a
// UTF-8 sequence never has a byte folded.
TEST(AsciiLetterCase, FoldsOnlyAsciiLettersAndComparesWithout) {
    // The signs @, [, ` and { are the direct neighbours of A to Z and a to z, so a range that is
    // off by one, or a fold that just sets a bit, would change them.
    EXPECT_EQ(AsciiLowerCase("Nb_HTML.Htm @[`{"), "nb_html.htm @[`{");
    EXPECT_EQ(AsciiUpperCase("sig.txt \xC3\xA9"), "SIG.TXT \xC3\xA9");
    // Folding byte by byte as Latin-1 would turn C3 into E3 and so break the sequence.
    EXPECT_EQ(AsciiLowerCase("\xC3\x89\xC0"), "\xC3\x89\xC0");
    EXPECT_TRUE(SameTextIgnoringCase("Default Signature", "default SIGNATURE"));
    EXPECT_FALSE(SameTextIgnoringCase("Default", "Defaults"));
    EXPECT_FALSE(SameTextIgnoringCase("\xC3\xA9", "\xC3\x89")); // no folding beyond ASCII
    EXPECT_TRUE(LessIgnoringCase("apple", "Banana"));
    EXPECT_FALSE(LessIgnoringCase("Banana", "apple"));
    // Texts equal but for letter case are not less in either direction, which an ordering for
    // sorting or for a map requires.
    EXPECT_FALSE(LessIgnoringCase("Text", "text"));
    EXPECT_TRUE(LessIgnoringCase("Text", "text only"));
}

TEST(Trimmed, DropsBlanksAndTabsAtBothEndsOnly) {
    EXPECT_EQ(Trimmed(" \t a b \t "), "a b");
    EXPECT_EQ(Trimmed(" \t "), "");
    EXPECT_EQ(Trimmed("\r\nx\r\n"), "\r\nx\r\n"); // line ends are the caller's to cut
    EXPECT_TRUE(Contains("user_pref(\"a\")", "pref("));
    EXPECT_FALSE(Contains("abc", "abd"));
}

TEST(ReadFileBytes, ReadsWholeFilesOfAnySize) {
    test::TempDir dir;
    // The sizes lie on both sides of 4096 bytes, with one much larger, to catch a reader that
    // handles the end of a block wrongly. The different last byte shows that the tail arrived.
    for (const std::size_t size : {0, 1, 4095, 4096, 4097, 200000}) {
        std::string bytes(size, 'x');
        if (size > 0)
            bytes.back() = 'y';
        test::WriteFile(dir / "f", bytes);
        EXPECT_EQ(ReadFileBytes(dir / "f"), bytes) << size;
    }
    // A kernel file tells no size, yet has content.
    EXPECT_NE(ReadFileBytes("/proc/self/status").find("Umask:"), std::string::npos);
}

TEST(FolderReader, ReadsFilesOfItsFolderWithTheirLinesEnded) {
    test::TempDir dir;
    test::WriteFile(dir / "lf", "a\nb");
    test::WriteFile(dir / "cr", "a\r\nb\rc\n");
    test::WriteFile(dir / "latin", "caf\xE9\n");
    const FolderReader reader(dir.Path());
    EXPECT_EQ(reader.ReadTextEndingLinesWith("lf", "\n"), "a\nb\n");
    EXPECT_EQ(reader.ReadTextEndingLinesWith("lf", "\r\n"), "a\r\nb\r\n");
    EXPECT_EQ(reader.ReadTextEndingLinesWith("cr", "\n"), "a\nb\nc\n");
    // The bytes are not valid UTF-8, so the text is decoded as well as given its line ends.
    EXPECT_EQ(reader.ReadTextEndingLinesWith("latin", "\n"), "caf\xC3\xA9\n");
    test::WriteFile(dir / "empty", "");
    EXPECT_EQ(reader.ReadTextEndingLinesWith("empty", "\n"), "");
    // Errors name the whole path and the reason.
    const auto errorOf = [](const FolderReader& r, const std::string& name) {
        try {
            r.ReadTextEndingLinesWith(name, "\n");
        } catch (const std::runtime_error& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(errorOf(reader, "absent"),
              "Cannot open " + (dir / "absent").string() + ": No such file or directory");
    // The reader is constructed outside the try block above, so a missing folder must not throw
    // until a file is read from it.
    EXPECT_EQ(errorOf(FolderReader(dir / "gone"), "lf"),
              "Cannot open " + (dir / "gone" / "lf").string() + ": No such file or directory");
}

TEST(ListFolder, ListsEveryEntryAndWhichAreRegularFiles) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    for (const char* name : {"b.htm", "a.txt", ".hidden"})
        test::WriteFile(dir / name, "x");
    fs::create_directory(dir / "sub");
    // A link is judged by its target: link counts as a regular file, and dangling is listed but
    // does not count, having no target.
    fs::create_symlink(dir / "a.txt", dir / "link");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    const std::optional<std::vector<FolderEntry>> listing = ListFolder(dir.Path());
    ASSERT_TRUE(listing);
    // A folder lists its entries in no fixed order, so they go into a map before they are
    // compared.
    std::map<std::string, bool> regular;
    for (const FolderEntry& entry : *listing)
        regular[entry.Name] = entry.IsRegularFile;
    EXPECT_EQ(regular, (std::map<std::string, bool>{{".hidden", true},
                                                    {"a.txt", true},
                                                    {"b.htm", true},
                                                    {"dangling", false},
                                                    {"link", true},
                                                    {"sub", false}}));
    // The hidden file, the folder and the dangling link are left out, and the names come back
    // sorted.
    EXPECT_EQ(VisibleRegularFiles(listing), (std::vector<std::string>{"a.txt", "b.htm", "link"}));
    // No listing at all is kept apart from an empty one, both for a missing folder and for a path
    // that is a file.
    EXPECT_FALSE(ListFolder(dir / "absent"));
    EXPECT_FALSE(ListFolder(dir / "a.txt"));
    EXPECT_TRUE(VisibleRegularFiles(std::nullopt).empty());
}

TEST(ReadRegularFile, ReadsSmallRegularFilesAndRefusesEverythingElse) {
    test::TempDir dir;
    // The limit itself is allowed: "fits" has exactly 8 bytes, and "too-large" has 9.
    constexpr std::uintmax_t kLimit = 8;
    test::WriteFile(dir / "fits", "12345678");
    test::WriteFile(dir / "empty", "");
    test::WriteFile(dir / "too-large", "123456789");
    std::filesystem::create_symlink(dir / "fits", dir / "link-to-fits");
    // This device never comes to an end, so it has to be refused by its type and not by reading up
    // to the limit.
    std::filesystem::create_symlink("/dev/zero", dir / "link-to-zero");
    std::filesystem::create_directory(dir / "folder");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case {
        const char* name;
        const char* expected; // the bytes read, or the reason given
    };
    const Case cases[] = {
        {"fits", "12345678"},
        {"empty", ""},
        {"link-to-fits", "12345678"},
        {"too-large", "it is larger than 8 bytes"},
        {"link-to-zero", "it is not a regular file"},
        {"folder", "it is not a regular file"},
        {"fifo", "it is not a regular file"}, // no writer: must not wait for one
        {"missing", "No such file or directory"},
    };
    // One column serves both outcomes: a successful read is compared with it, and after an error
    // the message must contain it together with the whole path.
    for (const Case& c : cases) {
        const std::filesystem::path file = dir / c.name;
        try {
            EXPECT_EQ(ReadRegularFile(file, kLimit), c.expected) << c.name;
        } catch (const std::runtime_error& error) {
            const std::string text = error.what();
            EXPECT_NE(text.find(file.string()), std::string::npos) << text;
            EXPECT_NE(text.find(c.expected), std::string::npos) << text;
        }
    }
    EXPECT_THROW(ReadRegularFile(dir / "fits", 7), std::runtime_error);
}

TEST(WriteFileAtomic, ReplacesContentAndLeavesNoTemporaryFiles) {
    test::TempDir dir;
    const auto file = dir / "sig.txt";
    WriteFileAtomic(file, "first");
    WriteFileAtomic(file, "second\r\n");
    EXPECT_EQ(test::ReadFile(file), "second\r\n");
    // Only the target may be left, so a temporary remaining from either write would raise the
    // count.
    int entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.Path()))
        ++entries;
    EXPECT_EQ(entries, 1);
}

TEST(WriteFileAtomic, FailsLoudlyForMissingFolder) {
    test::TempDir dir;
    EXPECT_THROW(WriteFileAtomic(dir / "missing" / "x.txt", "x"), std::runtime_error);
    EXPECT_THROW(ReadFileBytes(dir / "missing.txt"), std::runtime_error);
}

TEST(WriteFileAtomic, ReaderNeverSeesPartialContent) {
    test::TempDir dir;
    const auto file = dir / "SIG_nb_default.htm";
    // The two contents differ in both letter and length, so an empty, shortened or mixed read
    // equals neither.
    const std::string a(64 * 1024, 'a');
    const std::string b(96 * 1024, 'b');
    // The file exists before the thread starts, so the reader has complete content to find from
    // its first read.
    WriteFileAtomic(file, a);
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!done) {
            const std::string seen = test::ReadFile(file);
            if (seen != a && seen != b)
                ++bad;
        }
    });
    for (int i = 0; i < 300; ++i)
        WriteFileAtomic(file, i % 2 ? a : b);
    // The thread must be stopped and joined before bad is compared, or a last read could still be
    // counting.
    done = true;
    reader.join();
    EXPECT_EQ(bad, 0);
}

// What a crash between writing a temporary and renaming it leaves behind is
// removed the next time the folder is written; nothing else is.
TEST(RemoveStaleTemporaries, RemovesOnlyOldTemporariesOfOurs) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    struct Case {
        const char* name;
        bool old;
        bool removed;
    };
    // A temporary is named with a dot, its target's name, another dot and six letters or digits.
    // It is removed only if it is also old and its target exists or is among those passed in.
    const Case cases[] = {
        {".SIG_nb_html.htm.a1B2c3", true, true},   // its file exists
        {".SIG_new.txt.Zz9xY8", true, true},       // its file is being written now
        {".SIG_nb_text.txt.q1w2e3", false, false}, // fresh: another process may be writing it
        {".config.backup", true, false},           // a dot file of someone else's
        {".SIG_nb_html.htm.a1B2c", true, false},   // five letters: not mkstemp's
        {".SIG_nb_html.htm.a1-2c3", true, false},  {"SIG_nb_html.htm.a1B2c3", true, false}, // not hidden
    };
    // These two files make their temporaries recognisable. SIG_new.txt is not created, so its
    // temporary is known only through targets.
    test::WriteFile(dir / "SIG_nb_html.htm", "x");
    test::WriteFile(dir / "SIG_nb_text.txt", "x");
    for (const Case& c : cases) {
        test::WriteFile(dir / c.name, "tmp");
        if (c.old)
            fs::last_write_time(dir / c.name, old);
    }
    fs::create_symlink(dir / "SIG_nb_html.htm", dir / ".SIG_nb_html.htm.L1nk00");
    // Only root can give a file to another user, so that case is left out for anyone else.
    const bool asRoot = ::geteuid() == 0;
    if (asRoot) {
        test::WriteFile(dir / ".SIG_nb_text.txt.Other1", "another user's");
        fs::last_write_time(dir / ".SIG_nb_text.txt.Other1", old);
        ASSERT_EQ(::chown((dir / ".SIG_nb_text.txt.Other1").c_str(), 65534, 65534), 0);
    }

    const std::string targets[] = {"SIG_new.txt"};
    EXPECT_EQ(RemoveStaleTemporaries(dir.Path(), targets), 2u);
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(dir / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_symlink(dir / ".SIG_nb_html.htm.L1nk00"));
    if (asRoot) {
        EXPECT_TRUE(fs::exists(dir / ".SIG_nb_text.txt.Other1"));
    }
}

TEST(RemoveStaleTemporaries, PassesOverTemporariesInUse) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    for (const char* name : {".SIG_a.txt.InUse0", ".SIG_a.txt.Stale0"}) {
        // Both files are equally old and have the same target, so only the list of names in use
        // decides which one stays.
        test::WriteFile(dir / name, "half");
        fs::last_write_time(dir / name, fs::file_time_type::clock::now() - std::chrono::minutes(5));
    }
    const std::string targets[] = {"SIG_a.txt"};
    const std::string inUse[] = {".SIG_a.txt.InUse0"};
    EXPECT_EQ(RemoveStaleTemporaries(dir.Path(), targets, kStaleTemporaryAge, inUse), 1u);
    EXPECT_TRUE(fs::exists(dir / ".SIG_a.txt.InUse0"));
    EXPECT_FALSE(fs::exists(dir / ".SIG_a.txt.Stale0"));
}

// A replaced file keeps its rights whatever the process's umask; a new one
// gets what the umask leaves of 0666.
TEST(FileReplacementBatch, KeepsRightsOfReplacedFiles) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    // The read-only 0444 is included because renaming over a file needs write access to the
    // folder, not to the file.
    const mode_t modes[] = {0600, 0640, 0644, 0664, 0755, 0444};
    for (const mode_t umaskValue : {mode_t{022}, mode_t{077}, mode_t{0}}) {
        // The umask belongs to the whole process, so the previous one is kept and put back after
        // Commit.
        const mode_t previous = ::umask(umaskValue);
        FileReplacementBatch batch;
        for (const mode_t mode : modes) {
            const fs::path file = dir / ("m" + std::to_string(mode));
            test::WriteFile(file, "old");
            ASSERT_EQ(::chmod(file.c_str(), mode), 0);
            EXPECT_TRUE(batch.Add(file, "new"));
        }
        // An earlier round has left this file, and it would then count as replaced and keep its
        // old rights.
        fs::remove(dir / "fresh");
        EXPECT_TRUE(batch.Add(dir / "fresh", "new"));
        const std::vector<bool> replaced = batch.Commit();
        ::umask(previous);
        // There is one result for each Add: six files with given rights and the new one, seven in
        // all.
        EXPECT_EQ(replaced, std::vector<bool>(std::size(modes) + 1, true));
        for (const mode_t mode : modes) {
            struct stat st {};
            ASSERT_EQ(::stat((dir / ("m" + std::to_string(mode))).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode << " under umask " << umaskValue;
        }
        struct stat st {};
        ASSERT_EQ(::stat((dir / "fresh").c_str(), &st), 0);
        // For example, 0666 under umask 022 leaves 0644, and under 077 it leaves 0600.
        EXPECT_EQ(st.st_mode & 07777, 0666u & ~umaskValue) << "under umask " << std::oct << umaskValue;
        EXPECT_EQ(test::ReadFile(dir / "fresh"), "new");
    }
}

TEST(FileReplacementBatch, AFailedFileStopsNoOther) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    fs::create_directories(dir / "a");
    fs::create_directories(dir / "b");
    FileReplacementBatch batch;
    EXPECT_TRUE(batch.Add(dir / "a" / "one", "1"));
    EXPECT_FALSE(batch.Add(dir / "missing" / "two", "2"));
    EXPECT_TRUE(batch.Add(dir / "b" / "three", "3"));
    // The file that Add refused still has its place in the result, so results can be matched to
    // files by position.
    EXPECT_EQ(batch.Commit(), (std::vector<bool>{true, false, true}));
    EXPECT_EQ(test::ReadFile(dir / "a" / "one"), "1");
    EXPECT_EQ(test::ReadFile(dir / "b" / "three"), "3");
    for (const char* folder : {"a", "b"})
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / folder), fs::directory_iterator()), 1) << folder;
}

// A large batch tidies its folder while the flush runs.
TEST(FileReplacementBatch, RemovesTemporariesACrashLeftBesideAnyNumberOfFiles) {
    namespace fs = std::filesystem;
    // Two sizes are used so that both a small batch and a large one are covered.
    for (const int count : {3, 300}) {
        test::TempDir dir;
        test::WriteFile(dir / ".f0.k1LLed", "left by a crash");
        // Without an old date the file would pass for one that another process is still writing,
        // and would stay.
        fs::last_write_time(dir / ".f0.k1LLed", fs::file_time_type::clock::now() - std::chrono::minutes(5));
        FileReplacementBatch batch;
        for (int i = 0; i < count; ++i)
            batch.Add(dir / ("f" + std::to_string(i)), std::to_string(i));
        EXPECT_EQ(batch.Commit(), std::vector<bool>(static_cast<std::size_t>(count), true)) << count;
        EXPECT_FALSE(fs::exists(dir / ".f0.k1LLed")) << count;
        // The count is exact, so neither the old temporary nor one of the batch's own may remain.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), count);
        EXPECT_EQ(test::ReadFile(dir / ("f" + std::to_string(count - 1))), std::to_string(count - 1));
    }
}

TEST(WriteFileAtomic, RemovesTemporariesACrashLeftBeside) {
    namespace fs = std::filesystem;
    test::TempDir dir;
    test::WriteFile(dir / ".prefs.js.k1LLed", "copy of the account settings");
    fs::last_write_time(dir / ".prefs.js.k1LLed", fs::file_time_type::clock::now() - std::chrono::minutes(5));
    // prefs.js does not exist yet: being the target of this write is enough for its old temporary
    // to be recognised.
    WriteFileAtomic(dir / "prefs.js", "new");
    EXPECT_FALSE(fs::exists(dir / ".prefs.js.k1LLed"));
    EXPECT_EQ(test::ReadFile(dir / "prefs.js"), "new");
}

} // namespace
} // namespace nimbrel
