// Finding Thunderbird's profile in a profiles.ini of many sections, against
// reading the same file and counting its lines: the floor any reader pays.
// The lookup has to grow with the file as the floor does, so the ratio stays
// about the same from the smallest file to the largest.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <sys/vfs.h>
#include <unistd.h>

#include "mailclients/ThunderbirdImport.h"
#include "platform/IniFile.h"
#include "platform/TextFile.h"

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Profiles 0..n-1, the one Thunderbird uses last, named by an install section
// after them, as a profiles.ini grown by years of new profiles looks.
std::string ProfilesIni(std::size_t sections) {
    std::string text = "[General]\nStartWithLastProfile=1\nVersion=2\n\n";
    for (std::size_t i = 0; i < sections; ++i)
        text += "[Profile" + std::to_string(i) + "]\nName=p" + std::to_string(i) + "\nIsRelative=1\nPath=p" +
                std::to_string(i) + ".default\n\n";
    text += "[Install4F96D1932A9F858E]\nDefault=p" + std::to_string(sections - 1) + ".default\nLocked=1\n";
    return text;
}

const char* FileSystemName(const fs::path& path) {
    struct statfs st {};
    if (::statfs(path.c_str(), &st) != 0)
        return "unknown";
    switch (static_cast<unsigned long>(st.f_type)) {
    case 0xEF53:
        return "ext4";
    case 0x01021994:
        return "tmpfs";
    case 0x9123683E:
        return "btrfs";
    case 0x58465342:
        return "xfs";
    case 0x794C7630:
        return "overlayfs";
    case 0x2FC12FC1:
        return "zfs";
    default:
        return "other";
    }
}

template <typename Work> double BestSeconds(int runs, Work work) {
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

} // namespace

int main() {
    using namespace nimbrel;
    const fs::path folder =
        fs::temp_directory_path() / ("nimbrel-profile-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path ini = folder / "profiles.ini";
    std::printf("file system of %s: %s\n", folder.c_str(), FileSystemName(folder));
    std::printf("%10s %10s %14s %14s %8s\n", "sections", "bytes", "nimbrel (ms)", "anchor (ms)", "ratio");
    int status = 0;
    for (const std::size_t sections : {2'000, 16'000, 64'000, 256'000}) {
        const std::string text = ProfilesIni(sections);
        WriteFileAtomic(ini, text);
        std::string chosen;
        const double nimbrel = BestSeconds(5, [&] {
            chosen = ChooseProfile(IniFile::Load(ini, text.size())).value_or(ProfileEntry{}).Path;
        });
        std::size_t lines = 0;
        const double anchor = BestSeconds(5, [&] {
            const std::string bytes = ReadFileBytes(ini);
            lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
        });
        if (chosen != "p" + std::to_string(sections - 1) + ".default" || lines == 0)
            status = 1;
        std::printf("%10zu %10zu %14.2f %14.2f %8.1f\n", sections, text.size(), nimbrel * 1e3, anchor * 1e3,
                    nimbrel / anchor);
    }
    fs::remove_all(folder);
    if (status != 0)
        std::printf("the lookup did not find the install section's profile\n");
    return status;
}
