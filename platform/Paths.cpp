/*
 * Works out the program's folders from environment variables, the user's home and the running
 * executable's place. The XDG lookups fall back to folders under the home folder, and the
 * application, cache, store and autostart paths build on them. Resolving the application or cache
 * folder also changes the disk, since it may create folders or bring installed data up to date.
 * Nothing is remembered, so each call reads the environment anew.
 */
#include "platform/Paths.h"

#include <cstdlib>
#include <iostream>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/InstalledData.h"

#ifndef NIMBREL_DATA_FROM_BIN
#define NIMBREL_DATA_FROM_BIN "../share/nimbrel"
#endif
#ifndef NIMBREL_DATA_FROM_HELPER
#define NIMBREL_DATA_FROM_HELPER "../../share/nimbrel"
#endif

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

fs::path EnvPath(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, so callers need only test for an empty path.
    return value && *value ? fs::path(value) : fs::path();
}

fs::path XdgFolder(const char* variable, const char* fallback) {
    fs::path p = EnvPath(variable);
    // A relative value is ignored: with HOME=/home/u, XDG_CACHE_HOME=tmp still gives
    // /home/u/.cache.
    return p.is_absolute() ? p : HomeFolder() / fallback;
}

std::string WithTrailingSlash(std::string s) {
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}

// The installed data folder, found from the executable's folder at run time
// so that an installation works from any prefix: the programs run from bin,
// nimbrel-cli's helper from libexec.
fs::path InstalledDataFolder(const fs::path& exeFolder) {
    // With the default macro, /opt/x/bin gives /opt/x/share/nimbrel; normalizing removes the "..".
    const fs::path fromBin = (exeFolder / NIMBREL_DATA_FROM_BIN).lexically_normal();
    std::error_code ec;
    if (fs::is_directory(fromBin, ec))
        return fromBin;
    const fs::path fromHelper = (exeFolder / NIMBREL_DATA_FROM_HELPER).lexically_normal();
    // When neither folder exists the bin candidate is still returned, so the result is never
    // empty.
    return fs::is_directory(fromHelper, ec) ? fromHelper : fromBin;
}

} // namespace

fs::path HomeFolder() {
    fs::path home = EnvPath("HOME");
    if (!home.empty())
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

fs::path ConfigHome() {
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}
fs::path DataHome() {
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}
fs::path CacheHome() {
    return XdgFolder("XDG_CACHE_HOME", ".cache");
}

fs::path ExecutableFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : exe.parent_path();
}

std::string ResolveAppDir(const fs::path& exeFolder) {
    // A folder named explicitly must be usable: failing to create it throws, unlike the per-user
    // folder below.
    if (fs::path configured = EnvPath("NIMBREL_APPDIR"); !configured.empty()) {
        fs::create_directories(configured);
        // Made absolute so that a later change of working directory cannot move it.
        return WithTrailingSlash(fs::absolute(configured).string());
    }
    std::error_code ec;
    if (fs::is_directory(exeFolder / "templates", ec))
        return WithTrailingSlash(exeFolder.string());
    // The documents and station lists are refreshed for the user's sake, and
    // no command needs it: a full disk or a blocked file must not stop print.
    const fs::path userFolder = DataHome() / "nimbrel";
    std::error_code made;
    fs::create_directories(userFolder, made);
    if (made)
        std::cerr << "Cannot create " << userFolder.string() << ": " << made.message() << '\n';
    else
        for (const std::string& problem : SyncInstalledData(InstalledDataFolder(exeFolder), userFolder))
            std::cerr << problem << '\n';
    return WithTrailingSlash(userFolder.string());
}

std::string ResolveTempFolder() {
    const fs::path folder = CacheHome() / "nimbrel";
    // Creation leaves an existing folder's mode alone and applies the umask to a new one, hence
    // the separate chmod.
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    return folder.string();
}

AppPaths ResolveAppPaths() {
    AppPaths p;
    p.AppDir = ResolveAppDir(ExecutableFolder());
    p.TempFolder = ResolveTempFolder();
    p.StoreFile = ConfigHome() / "nimbrel" / "registry.sqlite3";
    p.AutostartFolder = ConfigHome() / "autostart";
    return p;
}

} // namespace nimbrel
