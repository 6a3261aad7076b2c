#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>

#include "platform/InstalledData.h"
#include "platform/Paths.h"
#include "tests/TestSupport.h"

namespace nimbrel {
namespace {

TEST(Paths, HonourNimbrelAppDirAndXdgVariables) {
    test::IsolatedEnvironment env;
    const AppPaths p = ResolveAppPaths();
    EXPECT_EQ(p.AppDir, env.AppDir().string() + "/");
    EXPECT_EQ(p.TempFolder, (env.CacheHome() / "nimbrel").string());
    EXPECT_EQ(p.StoreFile, env.ConfigHome() / "nimbrel" / "registry.sqlite3");
    EXPECT_EQ(p.AutostartFolder, env.ConfigHome() / "autostart");
    // Resolving the paths must already have created this folder, open to its owner only. The mask
    // 0777 drops the file type bits that st_mode also holds.
    struct stat st {};
    ASSERT_EQ(::stat(p.TempFolder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Paths, ExecutableFolderWithTemplatesIsTheProgramFolder) {
    test::IsolatedEnvironment env;
    unsetenv("NIMBREL_APPDIR");
    test::TempDir exe;
    std::filesystem::create_directories(exe / "templates");
    EXPECT_EQ(ResolveAppDir(exe.Path()), exe.Path().string() + "/");
}

// An installation under a temporary prefix: prefix/bin holds the program,
// prefix/share/nimbrel its data.
class InstalledLayout : public ::testing::Test {
  protected:
    // The members are constructed before this body runs, so the variable is unset after env has
    // been set up, and the prefix folder is there to be filled.
    InstalledLayout() {
        unsetenv("NIMBREL_APPDIR");
        std::filesystem::create_directories(prefix / "bin");
        Ship("templates/nb_html.htm", "shipped html");
        Ship("templates/nb_text.txt", "shipped text");
        Ship("templates/images/nb_sun.png", "sun");
        Ship("cookies.txt", "shipped cookies");
        Ship("nws_us.txt", "stations v1");
        Ship("readme.txt", "readme v1");
    }
    // Also called in the middle of a test, to play the installation of a newer version.
    void Ship(const std::string& name, const std::string& bytes) {
        test::WriteFile(Installed() / name, bytes);
    }
    std::filesystem::path Installed() const { return prefix / "share" / "nimbrel"; }
    std::filesystem::path User() const { return env.Root() / "data" / "nimbrel"; }
    std::string Start() { return ResolveAppDir(prefix / "bin"); }
    bool Has(const std::string& name) const { return std::filesystem::exists(User() / name); }
    std::string Read(const std::string& name) const { return test::ReadFile(User() / name); }

    test::IsolatedEnvironment env;
    test::TempDir prefix;
};

TEST_F(InstalledLayout, UserFilesAreSeededOnceAndProgramFilesFollowTheInstalledVersion) {
    ASSERT_EQ(Start(), User().string() + "/");
    for (const char* name :
         {"templates/nb_html.htm", "templates/images/nb_sun.png", "cookies.txt", "nws_us.txt"})
        EXPECT_TRUE(Has(name)) << name;

    // The user deletes a template, a picture and the cookie file, and edits a template.
    std::filesystem::remove(User() / "templates" / "nb_text.txt");
    std::filesystem::remove(User() / "templates" / "images" / "nb_sun.png");
    std::filesystem::remove(User() / "cookies.txt");
    test::WriteFile(User() / "templates" / "nb_html.htm", "my html");
    // The installed files have not changed, so this start must restore nothing. Copying whatever
    // is missing would bring back the three deleted files.
    Start();
    EXPECT_FALSE(Has("templates/nb_text.txt"));
    EXPECT_FALSE(Has("templates/images/nb_sun.png"));
    EXPECT_FALSE(Has("cookies.txt"));
    EXPECT_EQ(Read("templates/nb_html.htm"), "my html");

    // A newer version: a new template, a changed shipped template, new station lists and readme.
    Ship("templates/nb_new.htm", "new in v2");
    Ship("templates/nb_html.htm", "shipped html v2");
    Ship("nws_us.txt", "stations v2, longer");
    Ship("readme.txt", "readme v2");
    // Both readme texts are 9 bytes long and may be written at nearly the same moment, so the
    // installed one is dated 5 seconds after the user's copy.
    const auto later = std::filesystem::last_write_time(User() / "readme.txt") + std::chrono::seconds(5);
    std::filesystem::last_write_time(Installed() / "readme.txt", later); // same size: the time tells
    Start();
    EXPECT_EQ(Read("templates/nb_new.htm"), "new in v2");
    EXPECT_EQ(Read("templates/nb_html.htm"), "my html");
    EXPECT_FALSE(Has("templates/nb_text.txt"));
    EXPECT_EQ(Read("nws_us.txt"), "stations v2, longer");
    EXPECT_EQ(Read("readme.txt"), "readme v2");

    // A station list the user edited or deleted comes back from the installed copy.
    test::WriteFile(User() / "nws_us.txt", "edited");
    std::filesystem::remove(User() / "readme.txt");
    Start();
    EXPECT_EQ(Read("nws_us.txt"), "stations v2, longer");
    EXPECT_EQ(Read("readme.txt"), "readme v2");
}

TEST_F(InstalledLayout, FolderFromAnEarlierVersionKeepsTheUsersFiles) {
    // Filled by a version that kept no record: what the user has stays theirs.
    test::WriteFile(User() / "cookies.txt", "my own cookies");
    test::WriteFile(User() / "templates" / "nb_html.htm", "my html");
    // The missing nb_text.txt was never seeded here, so it is copied instead of being taken for a
    // deletion.
    Start();
    EXPECT_EQ(Read("cookies.txt"), "my own cookies");
    EXPECT_EQ(Read("templates/nb_html.htm"), "my html");
    EXPECT_EQ(Read("templates/nb_text.txt"), "shipped text");
}

// A refresh that fails (here a folder where a file should go, which stops
// root too) is named on stderr; every other file is still brought up to
// date, and a file of the user's that could not be seeded comes later.
TEST_F(InstalledLayout, FileThatCannotBeRefreshedIsNamedAndStopsNothing) {
    Start();
    Ship("readme.txt", "readme v2, longer");
    Ship("nws_us.txt", "stations v2, longer");
    Ship("templates/images/nb_new.png", "new picture");
    std::filesystem::remove(User() / "readme.txt");
    test::WriteFile(User() / "readme.txt" / "blocker", "x");
    std::filesystem::remove_all(User() / "templates" / "images");
    test::WriteFile(User() / "templates" / "images", "a file where the folder should be");

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Start(), User().string() + "/");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find((User() / "readme.txt").string()), std::string::npos) << err;
    EXPECT_NE(err.find("nb_new.png"), std::string::npos) << err;
    EXPECT_EQ(Read("nws_us.txt"), "stations v2, longer");

    std::filesystem::remove(User() / "templates" / "images");
    std::filesystem::remove_all(User() / "readme.txt");
    ::testing::internal::CaptureStderr();
    Start();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(Read("templates/images/nb_new.png"), "new picture");
    EXPECT_EQ(Read("readme.txt"), "readme v2, longer");
}

// A record that cannot be read seeds nothing, so no file the user deleted
// comes back; the program files are still refreshed.
TEST_F(InstalledLayout, UnreadableRecordSeedsNothing) {
    Start();
    std::filesystem::remove(User() / "cookies.txt");
    std::filesystem::remove(User() / kSeededRecordName);
    std::filesystem::create_symlink("/dev/zero", User() / kSeededRecordName);
    Ship("nws_us.txt", "stations v2, longer");
    ::testing::internal::CaptureStderr();
    Start();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(kSeededRecordName), std::string::npos) << err;
    EXPECT_FALSE(Has("cookies.txt"));
    EXPECT_EQ(Read("nws_us.txt"), "stations v2, longer");
}

} // namespace
} // namespace nimbrel
