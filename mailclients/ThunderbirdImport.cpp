/*
 * Makes one or more Thunderbird identities sign with the default signature file by rewriting the
 * profile's prefs.js. An import runs in a fixed order: confirm, find the folder, find the profile
 * through profiles.ini, refuse if Thunderbird runs, take two locks, read, choose identities,
 * rewrite the lines in memory, and write only at the end. Until that last stage a refusal or a
 * throw leaves prefs.js as it was. The same lookup functions also serve the status row, which
 * reads without asking or locking. Undo goes through the journal that recorded the replacement.
 */
#include "mailclients/ThunderbirdImport.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <exception>
#include <fcntl.h>
#include <map>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "core/Text.h"
#include "mailclients/ConfigFormat.h"
#include "mailclients/ConfigLines.h"
#include "mailclients/SetupJournal.h"
#include "mailclients/SetupLock.h"
#include "mailclients/ThunderbirdSandboxCopy.h"
#include "platform/Paths.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace fs = std::filesystem;

namespace {

// The start of an identity's preference line, up to the comma after its name.
std::string IdentityPref(std::string_view identity, std::string_view key) {
    return "user_pref(\"mail.identity." + std::string(identity) + "." + std::string(key) + "\",";
}

// IdentityPref ends at the comma, so the value brings its own leading space. RewriteIdentity also
// uses the false form as a search text, so the spacing here has to stay that of the lines in
// prefs.js.
std::string AttachLine(std::string_view identity, bool on) {
    return IdentityPref(identity, "attach_signature") + (on ? " true);" : " false);");
}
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

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && SameTextIgnoringCase(text.substr(0, prefix.size()), prefix);
}

std::optional<std::string> ProfilePath(const IniFile& ini, std::string_view section) {
    auto path = ini.Value(section, "Path");
    if (!path || path->empty() || *path == kAbsentPath)
        return std::nullopt;
    return path;
}

// A section without IsRelative counts as relative, and so does every value but "0".
ProfileEntry EntryOfSection(const IniFile& ini, std::string_view section, std::string path) {
    return {std::move(path), ini.Value(section, "IsRelative").value_or("1") != "0"};
}

// The order of SectionNames is kept, and it matters: callers take the first section that fits.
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
    // The first install section with a non-empty Default decides; later ones are not looked at.
    for (const std::string& install : ini.SectionNames()) {
        if (!StartsWithIgnoringCase(install, "Install"))
            continue;
        const auto path = ini.Value(install, "Default");
        if (!path || path->empty())
            continue;
        // ProfilePath gives no value for a section without a usable Path, and no value never
        // equals a path, so such sections are passed over here.
        for (const std::string& profile : ProfileSections(ini))
            if (ProfilePath(ini, profile) == *path)
                return EntryOfSection(ini, profile, *path);
        // No profile section has this path, so there is no IsRelative to ask and the form of the
        // path decides: one starting with "/" is absolute.
        return ProfileEntry{*path, !fs::path(*path).is_absolute()};
    }
    return std::nullopt;
}

std::optional<ProfileEntry> MarkedDefault(const IniFile& ini) {
    // A profile marked as default but without a usable Path does not end the search; the next
    // marked one can still be taken.
    for (const std::string& profile : ProfileSections(ini)) {
        const auto path = ProfilePath(ini, profile);
        if (path && ini.Value(profile, "Default") == "1")
            return EntryOfSection(ini, profile, *path);
    }
    return std::nullopt;
}

std::optional<int> LockOwnerPid(const fs::path& lock) {
    std::error_code ec;
    // The link's target is a text about the owner and not a file, so the link itself is tested:
    // fs::exists would follow it and answer false.
    if (!fs::is_symlink(lock, ec))
        return std::nullopt;
    const std::string target = fs::read_symlink(lock, ec).string();
    const std::size_t plus = target.rfind(":+");
    if (ec || plus == std::string::npos)
        return std::nullopt;
    // The number starts two characters after the start of ":+", since from_chars takes no plus
    // sign. A target ending in ":+4242" gives 4242. The number must fill the rest of the target,
    // so ":+42x" is refused, as are an empty or overflowing number and, by the last test, zero and
    // negative ones.
    int pid = 0;
    const char* first = target.data() + plus + 2;
    const char* last = target.data() + target.size();
    const auto [end, err] = std::from_chars(first, last, pid);
    if (err != std::errc() || end != last || pid <= 0)
        return std::nullopt;
    return pid;
}

bool IsThunderbirdName(std::string_view name) {
    // Only the start is compared, so "thunderbird-bin" counts too.
    return AsciiLowerCase(name).starts_with("thunderbird");
}

// The kernel's short name covers the usual launch; the executable's name
// covers a renamed process, when we may read it.
bool IsLiveThunderbird(int pid, const SystemState& system) {
    // A process id alone proves little: after a crash the system may have given the number in the
    // old lock to another program. No names means that no such process was found, and the lock
    // then doesn't count.
    const std::optional<ProcessNames> names = system.NamesOfProcess(pid);
    return names && (IsThunderbirdName(names->Kernel) || IsThunderbirdName(names->Executable));
}

// The preference file's string syntax: the escapes Thunderbird writes itself.
std::string EscapeForPrefs(std::string_view text) {
    return BackslashEscaped(text, "\\\"\n\r");
}

// The copy holds the user's account settings: it gets the access rights of
// the profile's own file, not the default ones.
void WriteCopyLike(const fs::path& copy, const fs::path& original, std::string_view bytes) {
    // The mode is put on the copy before the content is written. chmod fails when there is no copy
    // yet, and then an empty file is created with that mode, less what the umask takes away.
    // O_EXCL keeps this from opening anything that is already there.
    struct stat st {};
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

// Built from the same candidates as the search, so the message can't name other places than those
// looked in.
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

// A relative profile path stays inside the Thunderbird folder: "../" in it
// would have the import rewrite a file elsewhere.
fs::path RelativeProfileFolder(const fs::path& folder, const std::string& path) {
    // Joined as text, so a leading "/" stays inside too.
    const fs::path normal = fs::path(path).relative_path().lexically_normal();
    // Normalising first brings hidden climbs to the front: "a/../../x" becomes "../x" and is
    // refused, while "a/../b" becomes "b" and passes.
    if (!normal.empty() && *normal.begin() == "..")
        throw std::runtime_error("The profile path \"" + path + "\" in " +
                                 (folder / "profiles.ini").string() +
                                 " leaves the Thunderbird folder: nothing was imported.");
    return fs::path(folder.string() + path);
}

enum class Step { Go, Stop };

// Every answer but Ok stops the import.
Step ConfirmClosed(Ui& ui) {
    const MsgAnswer answer =
        ui.MessageBox("Confirm", std::string(kConfirmText), MsgIcon::Warning, MsgButtons::OkCancel);
    return answer == MsgAnswer::Ok ? Step::Go : Step::Stop;
}

std::string NoIdentityText(const fs::path& prefs) {
    return "No Thunderbird identity was found: " + prefs.string() +
           " names no account with an identity (mail.accountmanager.accounts, "
           "mail.account.ACCOUNT.identities). Nothing was imported.";
}

// A string preference's value, unescaped; no value for another kind.
std::optional<std::string> StringPref(const std::map<std::string, std::string>& prefs,
                                      const std::string& name) {
    const auto it = prefs.find(name);
    if (it == prefs.end())
        return std::nullopt;
    const std::string value = PrefsFormat().ValueOf(it->second);
    if (value.size() < 2 || value.front() != '"' || value.back() != '"')
        return std::nullopt;
    std::string text;
    // The loop leaves out the two outer quotes. A backslash is dropped and the character after it
    // taken as it stands, so "a\"b" in the file reads as a"b. The bound i + 2 keeps a backslash
    // right before the closing quote from pulling that quote into the text.
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        if (value[i] == '\\' && i + 2 < value.size())
            ++i;
        text += value[i];
    }
    return text;
}

// Only names that make a preference name of their own: an id with a quote
// or a dot in it would have the rewrite touch another preference.
bool IsPlainName(std::string_view name) {
    // isalnum is undefined for negative values, which a plain char can have for bytes above 127;
    // hence the cast.
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

// Splits a comma list and drops what isn't a plain name: "account1, account2,,a.b" gives account1
// and account2. No value gives an empty list. Duplicates stay in.
std::vector<std::string> ListOf(const std::optional<std::string>& value) {
    std::vector<std::string> items;
    // A named copy, because the views below point into it and must not outlive the text.
    const std::string text = value.value_or("");
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::string_view item = Trimmed(rest.substr(0, comma));
        if (IsPlainName(item))
            items.emplace_back(item);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return items;
}

std::vector<std::string> IdentitiesOf(const std::map<std::string, std::string>& prefs,
                                      const std::string& account) {
    // The account becomes part of a preference name, so callers pass only names that IsPlainName
    // has accepted.
    return ListOf(StringPref(prefs, "mail.account." + account + ".identities"));
}

std::vector<std::string> RewriteIdentity(const std::vector<std::string>& lines, const MailImportForm& form,
                                         std::string_view identity) {
    // Both search texts include the closing quote and comma, so the one for sig_file does not
    // match a sig_file-rel line. The dot after the identity does the same for ids: "id1." is not
    // found in a line of id10.
    const std::string sigFileText = IdentityPref(identity, "sig_file");
    const std::string sigFileRelText = IdentityPref(identity, "sig_file-rel");
    const std::string attachFalse = AttachLine(identity, false);
    std::vector<std::string> out;
    // Room for the two lines that may be appended below.
    out.reserve(lines.size() + 2);
    bool sigFileSeen = false;
    for (const std::string& original : lines) {
        if (Contains(original, sigFileRelText))
            continue;
        std::string line = original;
        if (Contains(line, attachFalse))
            line = AttachLine(identity, true);
        if (Contains(line, sigFileText)) {
            line = SigFileLine(form, identity);
            sigFileSeen = true;
        }
        out.push_back(std::move(line));
    }
    // An identity that had no signature file yet has no line to replace, so both settings go to
    // the end of the file.
    if (!sigFileSeen) {
        out.push_back(AttachLine(identity, true));
        out.push_back(SigFileLine(form, identity));
    }
    return out;
}

SetupResult NotFound(std::string text) {
    return {MailImportOutcome::NotFound, std::move(text)};
}

// Throws when the file can't be read. ThunderbirdStatus turns that into text for its row; an
// import lets it pass to the caller.
std::vector<std::string> ReadPrefsLines(const fs::path& prefs) {
    return SplitLines(ReadRegularFile(prefs, kMaxPrefsBytes));
}

SetupResult RewriteProfile(AppContext& ctx, const MailImportForm& form, bool all) {
    // Asked before anything is looked up, so Cancel ends the import without reading a file.
    if (ConfirmClosed(ctx.Platform.UserInterface) == Step::Stop)
        return {MailImportOutcome::Cancelled, "", ResultShown::Nothing};
    const auto folder = FindThunderbirdFolder(HomeFolder());
    if (!folder)
        return NotFound(NoFolderText(HomeFolder()));
    fs::path prefs = PrefsFileOf(*folder);
    std::error_code ec;
    if (!fs::exists(prefs, ec))
        return NotFound(NoPrefsText(prefs));
    if (ProfileInUse(prefs.parent_path(), ctx.Platform.System))
        return {MailImportOutcome::ProfileInUse, std::string(kInUseText)};
    // From the read to the write, no other import or undo may change the file.
    const SetupLock record = SetupLock::ForRecord(kThunderbirdId, "Thunderbird");
    // Both locks last until the function returns, so they cover the journal's write too. ForFile
    // resolves links, so the lock is the same one whether prefs.js is reached through a link or
    // directly. Each waits up to 10 seconds and then throws SetupBusyError, at which point nothing
    // has been written.
    const SetupLock file = SetupLock::ForFile(prefs, "Thunderbird");
    // Read only now that the locks are held: lines read earlier could be out of date, and writing
    // them back would undo another import's change.
    const std::vector<std::string> lines = ReadPrefsLines(prefs);
    if (lines.empty())
        return NotFound(EmptyPrefsText(prefs));
    const std::vector<std::string> identities = ChooseIdentities(lines, all);
    if (identities.empty())
        return NotFound(NoIdentityText(prefs));
    if (fs::is_symlink(prefs, ec))
        prefs = fs::canonical(prefs); // keep the link, replace what it points at
    std::vector<std::string> rewritten = RewritePrefsLines(lines, form, identities);
    // The lines name the file in form.SigFolder at this point, which a sandboxed Thunderbird can't
    // read, so they are changed once more to name the copy in the profile.
    if (folder->Sandboxed) {
        rewritten =
            PointAtProfileCopy(rewritten, prefs.parent_path(), DefaultSignatureFile(form), identities);
        // Done before prefs.js is replaced: if this throws, the preferences don't yet name the
        // copy.
        KeepProfileCopy(form.SigFolder, DefaultSignatureFile(form), prefs.parent_path());
    }
    const std::string bytes = JoinLinesCrLf(rewritten);
    WriteCopyLike(fs::path(ctx.AppDir) / "prefs.js", prefs, bytes);
    // Through the journal, so nimbrel-cli import thunderbird --undo can restore it.
    SetupJournal::ForClient(kThunderbirdId).ReplaceFile(prefs, bytes, nullptr, &PrefsFormat());
    return {MailImportOutcome::Imported, "Signature imported to Thunderbird.."};
}

} // namespace

std::vector<fs::path> ThunderbirdFolderCandidates(const fs::path& home) {
    std::vector<fs::path> candidates;
    for (const char* folder : kThunderbirdFolders)
        candidates.push_back(home / folder);
    return candidates;
}

// The trailing "/" is needed, as RelativeProfileFolder appends the profile's path as plain text.
// Sandboxed follows from the position in kThunderbirdFolders, so the unsandboxed folder must stay
// first there and new sandboxed ones go after it.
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
    // fs::exists follows links and answers false for a broken one. Without this test a broken link
    // would pass for a missing profiles.ini, and the search would go on to prefs.js in the
    // Thunderbird folder.
    if (fs::is_symlink(ini, ec) && !fs::exists(ini, ec))
        throw std::runtime_error(ini.string() + " is a link to " + fs::read_symlink(ini, ec).string() +
                                 ", which does not exist.");
    if (fs::exists(ini, ec))
        profile = ChooseProfile(IniFile::Load(ini));
    if (!profile)
        return folder.Path / "prefs.js";
    if (!profile->IsRelative)
        return fs::path(profile->Path) / "prefs.js";
    return RelativeProfileFolder(folder.Path, profile->Path) / "prefs.js";
}

bool ProfileInUse(const fs::path& profileFolder, const SystemState& system) {
    const auto pid = LockOwnerPid(profileFolder / "lock");
    return pid && IsLiveThunderbird(*pid, system);
}

std::string SigFileLine(const MailImportForm& form, std::string_view identity) {
    // The folder and the file name are joined as text with no separator added, so form.SigFolder
    // has to end with its own "/".
    return IdentityPref(identity, "sig_file") + " \"" +
           EscapeForPrefs(form.SigFolder + DefaultSignatureFile(form)) + "\");";
}

std::vector<std::string> ChooseIdentities(const std::vector<std::string>& prefsLines, bool all) {
    // The format's parser takes one text, so the lines are joined again.
    std::string text;
    for (const std::string& line : prefsLines)
        text += line + '\n';
    const auto prefs = PrefsFormat().Entries(text);
    const std::vector<std::string> accounts = ListOf(StringPref(prefs, "mail.accountmanager.accounts"));
    std::vector<std::string> chosen;
    if (all) {
        // Two accounts can share an identity; it is listed once, at its first place.
        for (const std::string& account : accounts)
            for (const std::string& identity : IdentitiesOf(prefs, account))
                if (std::find(chosen.begin(), chosen.end(), identity) == chosen.end())
                    chosen.push_back(identity);
        return chosen;
    }
    // A default account that is missing, has an unusable name or has no identities is no failure:
    // the account list is tried next. With accounts "account1,account2", where only account2 has
    // identities, "id2,id3", the answer is id2.
    if (const auto account = StringPref(prefs, "mail.accountmanager.defaultaccount");
        account && IsPlainName(*account))
        if (const auto identities = IdentitiesOf(prefs, *account); !identities.empty())
            return {identities.front()};
    for (const std::string& account : accounts)
        if (const auto identities = IdentitiesOf(prefs, account); !identities.empty())
            return {identities.front()};
    return {};
}

std::vector<std::string> RewritePrefsLines(const std::vector<std::string>& lines, const MailImportForm& form,
                                           const std::vector<std::string>& identities) {
    // Each pass works on the result of the one before, so the changes for all identities add up.
    // No identities gives the lines back unchanged.
    std::vector<std::string> out = lines;
    for (const std::string& identity : identities)
        out = RewriteIdentity(out, form, identity);
    return out;
}

SetupResult ImportToThunderbird(AppContext& ctx, const MailImportForm& form, bool all) {
    return RewriteProfile(ctx, form, all);
}

MailClientStatus ThunderbirdStatus(const MailClient& client, const SystemState& system) {
    MailClientStatus status{client.Id, client.Name, ClientInstalled(client, system), false, "", false,
                            {},        &client};
    const auto folder = FindThunderbirdFolder(HomeFolder());
    if (!folder) {
        status.Where = (HomeFolder() / ".thunderbird").string() + " and the Snap and Flatpak folders";
        return status;
    }
    status.SetUp = SetupJournal::ForClient(client.Id).HoldsOurSettings();
    // When something in here throws, Configured keeps its false, and the row is still listed with
    // the reason in Where.
    try {
        const fs::path prefs = PrefsFileOf(*folder);
        std::error_code ec;
        // The file type is tested first, so a missing prefs.js means not configured and doesn't
        // end in the catch below. All identities are asked for, as one in any account is enough.
        status.Configured =
            fs::is_regular_file(prefs, ec) && !ChooseIdentities(ReadPrefsLines(prefs), true).empty();
        status.Where = status.Configured ? prefs.string() : folder->Path.string();
    } catch (const std::exception& e) {
        // Its files are there but cannot be read: the list says why.
        status.Where = folder->Path.string() + " (" + e.what() + ")";
    }
    // Counts a Thunderbird that ClientInstalled missed but whose profile has an identity.
    status.Found = status.Found || status.Configured;
    return status;
}

MailClientKind ThunderbirdFiles() {
    MailClientKind files;
    files.Undo = [](SetupJournal& journal, const SystemState&) {
        // The journal goes first: if it throws, the copies are left alone, since prefs.js may
        // still name them.
        std::vector<std::string> report = journal.Undo();
        for (std::string& line : ForgetProfileCopies())
            report.push_back(std::move(line));
        return report;
    };
    return files;
}

} // namespace nimbrel
