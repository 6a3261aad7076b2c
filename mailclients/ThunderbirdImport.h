#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AppContext.h"
#include "mailclients/MailClients.h"
#include "mailclients/MailProgramTypes.h"
#include "platform/IniFile.h"

namespace nimbrel {

// Thunderbird's (and Betterbird's) id in nimbrel-cli and its set-up record.
inline constexpr const char* kThunderbirdId = "thunderbird";

// Thunderbird's own folder (the one holding profiles.ini), as the package
// kind it was installed with puts it.
struct ThunderbirdFolder {
    std::filesystem::path Path; // ends with '/'
    bool Sandboxed = false;     // Snap or Flatpak: no access to hidden folders of home
};

// The profile Thunderbird itself starts with, as profiles.ini names it.
struct ProfileEntry {
    std::string Path;
    bool IsRelative = true; // relative to the Thunderbird folder
};

// Where Thunderbird keeps its folder, in the order they are looked at:
// ~/.thunderbird/, the Snap one and the Flatpak ones.
std::vector<std::filesystem::path> ThunderbirdFolderCandidates(const std::filesystem::path& home);

// The first candidate that exists.
std::optional<ThunderbirdFolder> FindThunderbirdFolder(const std::filesystem::path& home);

// The [Install...] section's Default, else the profile marked Default=1, else
// Profile0. A Path of "NOPE" counts as absent.
std::optional<ProfileEntry> ChooseProfile(const IniFile& profiles);

// The profile's prefs.js; Thunderbird folder + "/prefs.js" when profiles.ini
// is missing or names no profile. Throws std::runtime_error when profiles.ini
// is not a regular file of at most 1 MiB, or names a relative path that
// leaves the Thunderbird folder.
std::filesystem::path PrefsFileOf(const ThunderbirdFolder& folder);

// True when the profile's "lock" symlink ("IP:+PID") names a live process
// that is Thunderbird. A lock left behind by a crash does not count.
bool ProfileInUse(const std::filesystem::path& profileFolder, const SystemState& system);

// The sig_file preference of `identity` naming the default signature file,
// with the path escaped for the preference file's string syntax.
std::string SigFileLine(const MailImportForm& form, std::string_view identity);

// The identities Thunderbird signs with, as prefs.js names them: the first
// identity of the default account (mail.accountmanager.defaultaccount, else
// the first account of mail.accountmanager.accounts that has one); with
// `all`, every identity of every account. Empty when no account has one.
std::vector<std::string> ChooseIdentities(const std::vector<std::string>& prefsLines, bool all);

// Sets each identity's attach_signature to true and its sig_file to the
// default signature, in place or appended, and drops its sig_file-rel line,
// which Thunderbird would read first. All other lines keep their text and order.
std::vector<std::string> RewritePrefsLines(const std::vector<std::string>& lines, const MailImportForm& form,
                                           const std::vector<std::string>& identities);

// Makes the identity the profile Thunderbird uses signs with (every one with
// `all`, see ChooseIdentities) read the default signature file in
// form.SigFolder, after the user confirmed through the Ui port that
// Thunderbird is closed. Writes a copy to AppDir + "prefs.js" first, then
// replaces the profile's prefs.js atomically. Imported: the dialog sets
// MailClientConfigured. Cancelled: nothing more to show. NotFound: no
// folder, profile, prefs.js or an empty one; nothing written, the message
// says where the profile was looked for, or that no account has an
// identity. ProfileInUse: refused with a message. Throws when a file cannot
// be read or written, naming it (prefs.js must be a regular file of at most
// 64 MiB): the caller's error report shows it.
SetupResult ImportToThunderbird(AppContext& ctx, const MailImportForm& form, bool all = false);

// Thunderbird's row in MailClients(): found when installed or when the
// profile it uses names an account with an identity.
MailClientStatus ThunderbirdStatus(const MailClient& client, const SystemState& system);
// Its undo: the set-up record, and the copies of the signature kept in
// sandboxed profiles.
MailClientKind ThunderbirdFiles();

} // namespace nimbrel
