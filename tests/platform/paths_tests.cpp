/*
 * Checks how the program's folders are resolved from the environment or the executable's folder,
 * and how a user folder is filled from an installed copy.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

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
    struct stat st{};
    ASSERT_EQ(::stat(p.TempFolder.c_str(), &st), 0);
    // The mask drops the file type bits; what remains must give access to the owner alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Paths, ExecutableFolderWithTemplatesIsTheProgramFolder) {
    test::IsolatedEnvironment env;
    // With the variable gone, the templates folder beside the executable decides.
    unsetenv("NIMBREL_APPDIR");
    test::TempDir exe;
    std::filesystem::create_directories(exe / "templates");
    EXPECT_EQ(ResolveAppDir(exe.Path()), exe.Path().string() + "/");
}

TEST(Paths, InstalledCopyFillsUserFolderWithoutOverwriting) {
    test::IsolatedEnvironment env;
    unsetenv("NIMBREL_APPDIR");
    test::TempDir installed;
    test::WriteFile(installed / "templates" / "nb_html.htm", "shipped");
    test::WriteFile(installed / "cookies.txt", "shipped cookies");
    const auto user = env.Root() / "data" / "nimbrel";
    // This file exists on both sides and must survive, while the template exists only in the
    // installed copy and must arrive along with its folder.
    test::WriteFile(user / "cookies.txt", "my own cookies");

    FillMissingFiles(installed.Path(), user);
    EXPECT_EQ(test::ReadFile(user / "templates" / "nb_html.htm"), "shipped");
    EXPECT_EQ(test::ReadFile(user / "cookies.txt"), "my own cookies");
}

} // namespace
} // namespace nimbrel
