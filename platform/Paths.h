#pragma once

#include <filesystem>
#include <string>

namespace nimbrel {

// Where Nimbrel keeps its files on this machine.
struct AppPaths {
    std::string AppDir;     // program folder with the templates, ends with '/'
    std::string TempFolder; // private cache folder, no trailing '/'
    std::filesystem::path StoreFile;
    std::filesystem::path AutostartFolder;
};

std::filesystem::path HomeFolder();
std::filesystem::path ConfigHome(); // $XDG_CONFIG_HOME or ~/.config
std::filesystem::path DataHome();   // $XDG_DATA_HOME or ~/.local/share
std::filesystem::path CacheHome();  // $XDG_CACHE_HOME or ~/.cache

// The folder that holds the running executable.
std::filesystem::path ExecutableFolder();

// NIMBREL_APPDIR when set; else the executable's folder when it holds
// templates/ (build tree, portable copy); else the per-user data folder,
// brought up to date from the installed share/nimbrel (SyncInstalledData);
// what cannot be brought up to date is named on stderr and stops nothing.
std::string ResolveAppDir(const std::filesystem::path& exeFolder);

// Creates the cache folder with mode 0700.
std::string ResolveTempFolder();

AppPaths ResolveAppPaths();

} // namespace nimbrel
