#include "mailclients/ThunderbirdImport.h"

#include <array>
#include <cctype>
#include <charconv>
#include <exception>
#include <fcntl.h>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "mailclients/SetupJournal.h"
#include "mailclients/ThunderbirdSandboxCopy.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kAttachFalse = R"(user_pref("mail.identity.id1.attach_signature", false);)";
constexpr std::string_view kAttachTrue = R"(user_pref("mail.identity.id1.attach_signature", true);)";
constexpr std::string_view kSigFileText = R"(user_pref("mail.identity.id1.sig_file",)";
constexpr std::string_view kSigFileRelText = R"(user_pref("mail.identity.id1.sig_file-rel",)";
constexpr const char* kAbsentPath = "NOPE";

constexpr std::string_view kConfirmText = "ThunderBird should be shutdown before \n\rproceeding!";
constexpr std::string_view kInUseText =
    "Thunderbird is running with this profile. Close Thunderbird, then import again: Thunderbird writes "
    "its preferences back when it exits and would undo the import.";

// Relative to home; all but the first belong to sandboxed packages.
constexpr std::array<const char*, 5> kThunderbirdFolders{
    ".thunderbird",
    "snap/thunderbird/common/.thunderbird",
    ".var/app/org.mozilla.Thunderbird/.thunderbird",
    ".var/app/net.thunderbird.Thunderbird/.thunderbird",
    ".var/app/eu.betterbird.Betterbird/.thunderbird",
};

constexpr std::uintmax_t kMaxPrefsBytes = 64 * kMiB;
constexpr std::string_view kNoProfile = "No Thunderbird profile was found";

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameTextIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::optional<std::string> ProfilePath(const IniFile& ini, std::string_view section) {
    auto path = ini.Value(section, "Path");
    if (!path || path->empty() || *path == kAbsentPath)
        return std::nullopt;
    return path;
}

ProfileEntry EntryOfSection(const IniFile& ini, std::string_view section, std::string path) {
    return {std::move(path), ini.Value(section, "IsRelative").value_or("1") != "0"};
}

std::vector<std::string> ProfileSections(const IniFile& ini) {
    std::vector<std::string> sections;
    for (const std::string& name : ini.SectionNames())
        if (StartsWithIgnoringCase(name, "Profile"))
            sections.push_back(name);
    return sections;
}

// The install section names a profile by its Path; the profile's own
// section says whether that path is relative.
std::optional<ProfileEntry> InstallDefault(const IniFile& ini) {
    for (const std::string& install : ini.SectionNames()) {
        if (!StartsWithIgnoringCase(install, "Install"))
            continue;
        const auto path = ini.Value(install, "Default");
        if (!path || path->empty())
            continue;
        for (const std::string& profile : ProfileSections(ini))
            if (ProfilePath(ini, profile) == *path)
                return EntryOfSection(ini, profile, *path);
        return ProfileEntry{*path, !fs::path(*path).is_absolute()};
    }
    return std::nullopt;
}

std::optional<ProfileEntry> MarkedDefault(const IniFile& ini) {
    for (const std::string& profile : ProfileSections(ini)) {
        const auto path = ProfilePath(ini, profile);
        if (path && ini.Value(profile, "Default") == "1")
            return EntryOfSection(ini, profile, *path);
    }
    return std::nullopt;
}

std::optional<int> LockOwnerPid(const fs::path& lock) {
    std::error_code ec;
    if (!fs::is_symlink(lock, ec))
        return std::nullopt;
    const std::string target = fs::read_symlink(lock, ec).string();
    const std::size_t plus = target.rfind(":+");
    if (ec || plus == std::string::npos)
        return std::nullopt;
    int pid = 0;
    const char* first = target.data() + plus + 2;
    const char* last = target.data() + target.size();
    const auto [end, err] = std::from_chars(first, last, pid);
    if (err != std::errc() || end != last || pid <= 0)
        return std::nullopt;
    return pid;
}

bool IsThunderbirdName(std::string name) {
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name.starts_with("thunderbird");
}

// The kernel's short name covers the usual launch; the executable's name
// covers a renamed process, when we may read it.
bool IsLiveThunderbird(int pid) {
    const fs::path proc = fs::path("/proc") / std::to_string(pid);
    std::error_code ec;
    if (!fs::exists(proc, ec))
        return false;
    try {
        const auto comm = SplitLines(ReadFileBytes(proc / "comm"));
        if (!comm.empty() && IsThunderbirdName(comm.front()))
            return true;
    } catch (const std::exception&) {
        // The process ended meanwhile; the executable check decides.
    }
    const fs::path exe = fs::read_symlink(proc / "exe", ec);
    return !ec && IsThunderbirdName(exe.filename().string());
}

// The preference file's string syntax: the escapes Thunderbird writes itself.
std::string EscapeForPrefs(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
    return out;
}

std::string HiddenFolderWarning(const std::string& folder) {
    return "Thunderbird installed as a Snap or Flatpak cannot read files in hidden folders of your home "
           "folder, and the signature folder " +
           folder +
           " is in one. Choose a signature folder outside hidden folders, or import anyway?";
}

// The copy holds the user's account settings: it gets the access rights of
// the profile's own file, not the default ones.
void WriteCopyLike(const fs::path& copy, const fs::path& original, std::string_view bytes) {
    struct stat st{};
    if (::stat(original.c_str(), &st) == 0) {
        const mode_t mode = st.st_mode & 0777;
        if (::chmod(copy.c_str(), mode) != 0) {
            const int fd = ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0)
                ::close(fd);
        }
    }
    WriteFileAtomic(copy, bytes);
}

std::string NoFolderText(const fs::path& home) {
    std::string text = std::string(kNoProfile) + ". Nimbrel looked for Thunderbird's folder in:";
    for (const fs::path& candidate : ThunderbirdFolderCandidates(home))
        text += "\n" + candidate.string() + "/";
    return text;
}

std::string NoPrefsText(const fs::path& prefs) {
    return std::string(kNoProfile) + ". Nimbrel looked for its preferences in:\n" + prefs.string();
}

std::string EmptyPrefsText(const fs::path& prefs) {
    return std::string(kNoProfile) + ": the preferences file " + prefs.string() + " is empty.";
}

MailImportOutcome ReportNotFound(Ui& ui, const std::string& text) {
    ui.MessageBox("Error", text, MsgIcon::Error, MsgButtons::Ok);
    return MailImportOutcome::NotFound;
}

// A relative profile path stays inside the Thunderbird folder: "../" in it
// would have the import rewrite a file elsewhere.
fs::path RelativeProfileFolder(const fs::path& folder, const std::string& path) {
    // Joined as text, so a leading "/" stays inside too.
    const fs::path normal = fs::path(path).relative_path().lexically_normal();
    if (!normal.empty() && *normal.begin() == "..")
        throw std::runtime_error("The profile path \"" + path + "\" in " +
                                 (folder / "profiles.ini").string() +
                                 " leaves the Thunderbird folder: nothing was imported.");
    return fs::path(folder.string() + path);
}

enum class Step { Go, Stop };

Step ConfirmClosed(Ui& ui) {
    const MsgAnswer answer = ui.MessageBox("Confirm", std::string(kConfirmText), MsgIcon::Warning,
                                           MsgButtons::OkCancel);
    return answer == MsgAnswer::Ok ? Step::Go : Step::Stop;
}

Step AcceptSignatureFolder(Ui& ui, const ThunderbirdFolder& folder, const std::string& sigFolder) {
    if (!folder.Sandboxed || !InHiddenFolderOfHome(sigFolder, HomeFolder()))
        return Step::Go;
    const MsgAnswer answer =
        ui.MessageBox("Warning", HiddenFolderWarning(sigFolder), MsgIcon::Warning, MsgButtons::OkCancel);
    return answer == MsgAnswer::Ok ? Step::Go : Step::Stop;
}

MailImportOutcome RewriteProfile(AppContext& ctx, const MailImportForm& form) {
    Ui& ui = ctx.Platform.UserInterface;
    if (ConfirmClosed(ui) == Step::Stop)
        return MailImportOutcome::Cancelled;
    const auto folder = FindThunderbirdFolder(HomeFolder());
    if (!folder)
        return ReportNotFound(ui, NoFolderText(HomeFolder()));
    fs::path prefs = PrefsFileOf(*folder);
    std::error_code ec;
    if (!fs::exists(prefs, ec))
        return ReportNotFound(ui, NoPrefsText(prefs));
    if (ProfileInUse(prefs.parent_path())) {
        ui.MessageBox("Error", std::string(kInUseText), MsgIcon::Error, MsgButtons::Ok);
        return MailImportOutcome::ProfileInUse;
    }
    if (AcceptSignatureFolder(ui, *folder, form.SigFolderEdit) == Step::Stop)
        return MailImportOutcome::Cancelled;
    const std::vector<std::string> lines = SplitLines(ReadRegularFile(prefs, kMaxPrefsBytes));
    if (lines.empty())
        return ReportNotFound(ui, EmptyPrefsText(prefs));
    if (fs::is_symlink(prefs, ec))
        prefs = fs::canonical(prefs); // keep the link, replace what it points at
    std::vector<std::string> rewritten = RewritePrefsLines(lines, form);
    if (folder->Sandboxed) {
        rewritten = PointAtProfileCopy(rewritten, prefs.parent_path(), DefaultSignatureFile(form));
        KeepProfileCopy(form.SigFolderEdit, DefaultSignatureFile(form), prefs.parent_path());
    }
    const std::string bytes = JoinLinesCrLf(rewritten);
    WriteCopyLike(fs::path(ctx.AppDir) / "prefs.js", prefs, bytes);
    // Through the journal, so nimbrel-cli import thunderbird --undo can restore it.
    SetupJournal::ForClient("thunderbird").ReplaceFile(prefs, bytes);
    ui.MessageBox("Information", "Signature imported to Thunderbird..", MsgIcon::Information, MsgButtons::Ok);
    return MailImportOutcome::Imported;
}

} // namespace

std::vector<fs::path> ThunderbirdFolderCandidates(const fs::path& home) {
    std::vector<fs::path> candidates;
    for (const char* folder : kThunderbirdFolders)
        candidates.push_back(home / folder);
    return candidates;
}

std::optional<ThunderbirdFolder> FindThunderbirdFolder(const fs::path& home) {
    const std::vector<fs::path> candidates = ThunderbirdFolderCandidates(home);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        std::error_code ec;
        if (fs::is_directory(candidates[i], ec))
            return ThunderbirdFolder{candidates[i].string() + "/", i > 0};
    }
    return std::nullopt;
}

std::optional<ProfileEntry> ChooseProfile(const IniFile& profiles) {
    if (auto entry = InstallDefault(profiles))
        return entry;
    if (auto entry = MarkedDefault(profiles))
        return entry;
    if (auto path = ProfilePath(profiles, "Profile0"))
        return EntryOfSection(profiles, "Profile0", *path);
    return std::nullopt;
}

fs::path PrefsFileOf(const ThunderbirdFolder& folder) {
    const fs::path ini = folder.Path / "profiles.ini";
    std::error_code ec;
    std::optional<ProfileEntry> profile;
    if (fs::exists(ini, ec))
        profile = ChooseProfile(IniFile::Load(ini));
    if (!profile)
        return folder.Path / "prefs.js";
    if (!profile->IsRelative)
        return fs::path(profile->Path) / "prefs.js";
    return RelativeProfileFolder(folder.Path, profile->Path) / "prefs.js";
}

bool ProfileInUse(const fs::path& profileFolder) {
    const auto pid = LockOwnerPid(profileFolder / "lock");
    return pid && IsLiveThunderbird(*pid);
}

bool InHiddenFolderOfHome(const std::string& folder, const fs::path& home) {
    const fs::path path = fs::path(folder).lexically_normal();
    fs::path base = home.lexically_normal();
    if (!base.has_filename())
        base = base.parent_path();
    if (!path.is_absolute())
        return false;
    const fs::path inside = path.lexically_relative(base);
    if (inside.empty())
        return false;
    const std::string first = inside.begin()->string();
    return first.size() > 1 && first.front() == '.' && first != "..";
}

std::string SigFileLine(const MailImportForm& form) {
    return std::string(kSigFileText) + " \"" + EscapeForPrefs(form.SigFolderEdit + DefaultSignatureFile(form)) +
           "\");";
}

std::vector<std::string> RewritePrefsLines(const std::vector<std::string>& lines, const MailImportForm& form) {
    std::vector<std::string> out;
    out.reserve(lines.size() + 2);
    bool sigFileSeen = false;
    for (const std::string& original : lines) {
        if (Contains(original, kSigFileRelText))
            continue;
        std::string line = original;
        if (Contains(line, kAttachFalse))
            line = kAttachTrue;
        if (Contains(line, kSigFileText)) {
            line = SigFileLine(form);
            sigFileSeen = true;
        }
        out.push_back(std::move(line));
    }
    if (!sigFileSeen) {
        out.emplace_back(kAttachTrue);
        out.push_back(SigFileLine(form));
    }
    return out;
}

MailImportOutcome ImportToThunderbird(AppContext& ctx, const MailImportForm& form) {
    try {
        return RewriteProfile(ctx, form);
    } catch (const std::exception& error) {
        ctx.Platform.UserInterface.ReportError(error.what());
        return MailImportOutcome::Failed;
    }
}

} // namespace nimbrel
