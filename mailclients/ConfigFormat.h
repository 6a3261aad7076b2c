#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

// A configuration file seen as named settings, so that a set-up's own
// changes can be found again and taken out of the file as it is now, after
// the user or the client changed other parts of it or wrote it in its own
// order. A setting is named by a locator that only its format reads.
class ConfigFormat {
  public:
    virtual ~ConfigFormat() = default;
    // Stored with the set-up record, to find the format again at undo.
    virtual std::string_view Name() const = 0;
    // Every setting of the text: locator -> its line(s), without line ends.
    virtual std::map<std::string, std::string> Entries(std::string_view text) const = 0;
    // The text with the setting's line(s) set to `lines`, or taken out when
    // there are none; no value when the place it belongs to is gone.
    virtual std::optional<std::string> Put(std::string_view text, const std::string& locator,
                                           const std::optional<std::string>& lines) const = 0;
    // The setting as the user knows it, for messages.
    virtual std::string Describe(const std::string& locator) const = 0;
    // What a setting's line(s) say, so that a client writing the same value
    // in its own spelling still counts as the same.
    virtual std::string ValueOf(std::string_view lines) const { return std::string(lines); }
    // Settings a set-up owns together with `locator`, whether it changed
    // them or not: a client may add them when it writes the file back.
    virtual std::vector<std::string> Companions(const std::string&) const { return {}; }
    // Whether the setting's line(s) are ones only Nimbrel writes: its marked
    // block, a path to its default signature. Found without a record of
    // them, they are what a set-up cut short left, not the user's own.
    virtual bool IsOurs(const std::string&, std::string_view) const { return false; }
    // Whether `current` is still what Nimbrel set (`set`), given all it set.
    virtual bool StillOurs(const std::string& locator, const std::optional<std::string>& current,
                           const std::optional<std::string>& set,
                           const std::map<std::string, std::optional<std::string>>& allSet) const;
};

// "key=value" files with "[Section]" headers (Claws Mail, KMail, aerc,
// Geary, Evolution's sources).
const ConfigFormat& IniFormat();
// KMail's emailidentities: as IniFormat, each identity's group known by its
// uoid, as KMail renumbers the "[Identity #N]" groups when it writes them.
const ConfigFormat& KMailIdentitiesFormat();
// A muttrc with Nimbrel's marked block.
const ConfigFormat& MuttrcFormat();
// Thunderbird's prefs.js: one user_pref(...) line per preference.
const ConfigFormat& PrefsFormat();
const ConfigFormat* FindConfigFormat(std::string_view name);

// `text` with every setting IsOurs names taken out.
std::string WithoutOurs(const ConfigFormat& format, std::string_view text);

// One setting a set-up changed in a file: what it was before the first
// set-up of the file and what the latest set-up made it (no value: absent).
struct SettingEdit {
    std::string Locator;
    std::optional<std::string> Before;
    std::optional<std::string> Set;
};

// Adds what changed from `before` to `after` to `edits`: a setting already
// there keeps its Before and takes the new Set.
void RecordEdits(const ConfigFormat& format, std::string_view before, std::string_view after,
                 std::vector<SettingEdit>& edits);

struct Reverted {
    std::string Text;
    std::vector<std::string> Left; // the settings changed since, as Describe names them
};
// `current` with every edit still as Nimbrel set it put back as it was.
Reverted RevertEdits(const ConfigFormat& format, std::string_view current,
                     const std::vector<SettingEdit>& edits);
// Whether any setting Nimbrel set is still in `current`.
bool HoldsEdits(const ConfigFormat& format, std::string_view current, const std::vector<SettingEdit>& edits);

// The edits as one text for the set-up record, and back.
std::string EditsText(std::string_view formatName, const std::vector<SettingEdit>& edits);
std::pair<std::string, std::vector<SettingEdit>> ParseEditsText(std::string_view text);

} // namespace nimbrel
