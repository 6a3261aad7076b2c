#pragma once

#include <filesystem>
#include <string>

namespace nimbrel {

// Where Nimbrel keeps its files on this machine.
struct AppPaths {
    std::string AppDir;      // program folder with the templates, ends with '/'
    std::string TempFolder;  // private cache folder, no trailing '/'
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
// filled from the installed share/nimbrel without overwriting user files.
std::string ResolveAppDir(const std::filesystem::path& exeFolder);

// Creates the cache folder with mode 0700.
std::string ResolveTempFolder();

AppPaths ResolveAppPaths();

// Copies every file of `from` into `to` that `to` does not have yet.
void FillMissingFiles(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace nimbrel
