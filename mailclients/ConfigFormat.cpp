/*
 * Reads three kinds of configuration text (sectioned key files, a muttrc block, prefs.js) as maps
 * from locator to line, and uses the maps to record and undo a set-up. RecordEdits compares the
 * text before and after a set-up. RevertEdits later compares the recorded edits with the file as
 * it stands and puts back, through Put, those that StillOurs accepts. Within a format, Entries and
 * Put must agree on what a locator means, or an undo would reach the wrong line. The format
 * objects hold no changing state and are shared by the whole program.
 */
#include "mailclients/ConfigFormat.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <stdexcept>
#include <vector>

#include "mailclients/ConfigLines.h"
#include "mailclients/MuttBlock.h"

namespace nimbrel {

namespace {

// Entries are stored without the CR, so the same setting compares equal whether its file ends
// lines with CRLF or LF.
std::string_view WithoutCr(std::string_view line) {
    return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

// Keeps a missing setting (no value) apart from one whose text is empty, a difference the undo
// relies on.
std::optional<std::string> Get(const std::map<std::string, std::string>& entries,
                               const std::string& locator) {
    const auto it = entries.find(locator);
    return it == entries.end() ? std::nullopt : std::optional<std::string>(it->second);
}

// The file names Nimbrel points a client at: the default signatures and a
// sandboxed Thunderbird's copy of them.
bool IsOurSignatureName(std::string_view name) {
    for (std::string_view ours :
         {"SIG_nb_default.txt", "SIG_nb_default.htm", "nimbrel-signature.txt", "nimbrel-signature.htm"})
        if (name == ours)
            return true;
    return false;
}

// A value naming one of those files: its last part after a '/' or "]"
// ("[ProfD]"), any quotes around it dropped.
bool NamesOurSignature(std::string_view value) {
    // Only closing quotes need dropping: an opening one lies before the cut. For
    // "[ProfD]SIG_nb_default.txt" in quotes the cut falls on the bracket and leaves the bare file
    // name.
    while (!value.empty() && (value.back() == '"' || value.back() == '\''))
        value.remove_suffix(1);
    const std::size_t cut = value.find_last_of("/]");
    // A bare file name, with neither a slash nor a bracket before it, does not count as Nimbrel's.
    return cut != std::string_view::npos && IsOurSignatureName(value.substr(cut + 1));
}

// ---- "[Section]" key files -------------------------------------------------

// Section name, its occurrence among sections of that name, key. A section
// named by the value of its identifying key rather than by its header, which
// the client may renumber, starts with kById. The separators and markers are
// escaped inside the names, so no header or key of the client's file can
// make a locator that reads back as another one.
constexpr char kSep = '\x1f';
// A marker only as the first character of a locator; a section name that starts with this
// character is written with kEscape before it.
constexpr char kById = '\x02';
constexpr char kEscape = '\x1e';

struct IniLocator {
    bool ById = false;
    std::string Section; // the header's name, or "KEY=VALUE" when ById
    // Counted from 0 among sections of the same name. Entries writes 0 when ById is set, and
    // NthSection then ignores it.
    std::size_t Occurrence = 0;
    std::string Key;
};

std::string EscapedLocatorPart(std::string_view part) {
    std::string out;
    for (const char c : part) {
        // The escape character is escaped as well; otherwise a name ending in it would swallow the
        // separator that follows.
        if (c == kSep || c == kById || c == kEscape)
            out += kEscape;
        out += c;
    }
    return out;
}

// The result serves both as map key and as the locator kept in an edit, so a changed layout would
// no longer match edits recorded earlier.
std::string IniLocatorText(const IniLocator& l) {
    return (l.ById ? std::string(1, kById) : std::string()) + EscapedLocatorPart(l.Section) + kSep +
           std::to_string(l.Occurrence) + kSep + EscapedLocatorPart(l.Key);
}

// Undoes IniLocatorText: an unescaped separator opens a new part, and there must be exactly three.
// Anything else throws, as does a number with trailing characters such as "1x".
IniLocator ParseIniLocator(const std::string& text) {
    IniLocator l;
    std::vector<std::string> parts(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 0 && text[i] == kById)
            l.ById = true;
        else if (text[i] == kEscape && i + 1 < text.size())
            parts.back() += text[++i];
        else if (text[i] == kSep)
            parts.emplace_back();
        else
            parts.back() += text[i];
    }
    // With a wrong number of parts, parts[0] only gives the reference something to bind to; the
    // check below then throws whatever it holds.
    const std::string& number = parts.size() == 3 ? parts[1] : parts[0];
    const char* end = number.data() + number.size();
    const auto [stop, error] = std::from_chars(number.data(), end, l.Occurrence);
    if (parts.size() != 3 || number.empty() || error != std::errc() || stop != end)
        throw std::runtime_error("Damaged set-up record: unknown setting");
    l.Section = std::move(parts[0]);
    l.Key = std::move(parts[2]);
    return l;
}

// The signature source Evolution's set-up makes (kEvolutionSignatureUid).
constexpr std::string_view kOurEvolutionSignature = "nimbrel-weather";

// One class for both sectioned formats. With an empty idKey each section is known by name and
// occurrence; otherwise a section holding that key is known by its value, and one without it falls
// back to name and occurrence.
class Ini : public ConfigFormat {
  public:
    Ini(std::string name, std::string idKey) : m_name(std::move(name)), m_idKey(std::move(idKey)) {}

    std::string_view Name() const override { return m_name; }

    std::map<std::string, std::string> Entries(std::string_view text) const override {
        const ConfigLines lines(text);
        std::map<std::string, std::string> entries;
        std::map<std::string, std::size_t> occurrences;
        for (const auto& s : lines.Sections()) {
            // Counted for sections with an id too, because NthSection counts every section of the
            // name. If the second of three equal names has an id, the others are still 0 and 2.
            const std::size_t occurrence = occurrences[s.Name]++;
            const auto id = m_idKey.empty() ? std::nullopt : lines.Value(s, m_idKey);
            const std::string section = id ? m_idKey + "=" + *id : s.Name;
            for (std::size_t i = s.Header + 1; i < s.End; ++i) {
                const std::string_view key = EntryKey(lines.Lines()[i]);
                // emplace keeps the first line when a key repeats within a section, or when two
                // sections share an id.
                if (!key.empty())
                    entries.emplace(
                        IniLocatorText({id.has_value(), section, id ? 0 : occurrence, std::string(key)}),
                        std::string(WithoutCr(lines.Lines()[i])));
            }
        }
        return entries;
    }

    std::optional<std::string> Put(std::string_view text, const std::string& locator,
                                   const std::optional<std::string>& line) const override {
        ConfigLines lines(text);
        const IniLocator l = ParseIniLocator(locator);
        const auto section = NthSection(lines, l);
        // With the section gone there is nothing left to remove, so a removal succeeds with the
        // text unchanged. A line to put back has no home, and the missing value tells RevertEdits
        // to report it.
        if (!section)
            return line ? std::nullopt : std::optional<std::string>(std::string(text));
        if (line)
            lines.SetLine(*section, l.Key, *line);
        else
            lines.Remove(*section, l.Key);
        return lines.Text();
    }

    std::string Describe(const std::string& locator) const override {
        const IniLocator l = ParseIniLocator(locator);
        if (l.ById)
            return l.Key + " in the group with " + l.Section;
        return l.Key + " in [" + l.Section + "]";
    }

    // Cuts at the first equals sign, so "a = b=c" gives "b=c". Trimming makes "key=x" and "key =
    // x" the same setting to SameSetting.
    std::string ValueOf(std::string_view line) const override {
        const std::size_t eq = line.find('=');
        return std::string(Trimmed(eq == std::string_view::npos ? line : line.substr(eq + 1)));
    }

    bool IsOurs(const std::string& locator, std::string_view line) const override {
        const std::string value = ValueOf(line);
        return NamesOurSignature(value) ||
               (ParseIniLocator(locator).Key == "SignatureUid" && value == kOurEvolutionSignature);
    }

  private:
    std::optional<ConfigLines::Section> NthSection(const ConfigLines& lines, const IniLocator& l) const {
        const std::string idPrefix = m_idKey + "=";
        // An id recorded under another key cannot be looked up in this format, so the section
        // counts as gone.
        if (l.ById && !l.Section.starts_with(idPrefix))
            return std::nullopt;
        const std::string id = l.ById ? l.Section.substr(idPrefix.size()) : std::string();
        std::size_t seen = 0;
        for (const auto& s : lines.Sections()) {
            // The count advances only on a matching name. For sections A, B, A and occurrence 1,
            // the first A compares 0 and raises the count, B is passed over, and the second A
            // matches.
            if (l.ById ? lines.Value(s, m_idKey) == id : s.Name == l.Section && seen++ == l.Occurrence)
                return s;
        }
        return std::nullopt;
    }

    std::string m_name;
    std::string m_idKey;
};

// ---- muttrc ---------------------------------------------------------------

constexpr const char* kBlockLocator = "block";

// Both ends are included, and the text gets no line break at its end. ValueOf relies on that when
// it takes the last break as the one before the closing marker.
std::string JoinLines(const std::vector<std::string>& lines, std::size_t first, std::size_t last) {
    std::string text;
    for (std::size_t i = first; i <= last; ++i)
        text += (i == first ? "" : "\n") + std::string(WithoutCr(lines[i]));
    return text;
}

// The file holds at most one setting here, the whole marked block under a fixed locator, which is
// why Put does not look at the locator it is given.
class Muttrc : public ConfigFormat {
  public:
    std::string_view Name() const override { return "muttrc"; }

    std::map<std::string, std::string> Entries(std::string_view text) const override {
        const ConfigLines lines(text);
        std::map<std::string, std::string> entries;
        if (const auto block = FindMuttBlock(lines.Lines()))
            entries.emplace(kBlockLocator, JoinLines(lines.Lines(), block->first, block->second));
        return entries;
    }

    std::optional<std::string> Put(std::string_view text, const std::string&,
                                   const std::optional<std::string>& block) const override {
        ConfigLines lines(text);
        std::vector<std::string> replacement;
        const ConfigLines blockLines(block.value_or(""));
        // The stored block has no CRs, so each line goes through WithLineEnd before it joins the
        // file's own lines.
        if (block)
            for (const std::string& line : blockLines.Lines())
                replacement.push_back(lines.WithLineEnd(line));
        std::vector<std::string>& all = lines.Lines();
        if (const auto found = FindMuttBlock(all)) {
            // The found range includes its last line, hence the + 1. The new lines go in at the
            // same index, so the block keeps its place; with no block given the replacement is
            // empty and this only deletes.
            all.erase(all.begin() + static_cast<std::ptrdiff_t>(found->first),
                      all.begin() + static_cast<std::ptrdiff_t>(found->second + 1));
            all.insert(all.begin() + static_cast<std::ptrdiff_t>(found->first), replacement.begin(),
                       replacement.end());
            return lines.Text();
        }
        // No block in the file: a given one goes at the end, and a removal has nothing to do.
        if (block)
            lines.Append(blockLines.Lines());
        return lines.Text();
    }

    std::string Describe(const std::string&) const override { return "Nimbrel's marked block"; }

    bool IsOurs(const std::string&, std::string_view) const override { return true; }

    // The marker lines name the client; the lines between them are the setting.
    std::string ValueOf(std::string_view block) const override {
        // For a start marker, lines A and B and an end marker, this gives "A\nB". The two
        // positions are equal when there is no line break or just one, which means nothing lies
        // between the markers.
        const std::size_t first = block.find('\n');
        const std::size_t last = block.rfind('\n');
        return first == last ? std::string() : std::string(block.substr(first + 1, last - first - 1));
    }
};

// ---- prefs.js -------------------------------------------------------------

// The name of a user_pref("NAME", ...) line, unescaped, and where its value starts.
std::optional<std::pair<std::string, std::size_t>> PrefName(std::string_view line) {
    // For user_pref("a.b", 1); the name starts at 11, the closing quote is at 14, and the result
    // is "a.b" with 15. A name with no closing quote gives no value, so the line is not taken for
    // a preference.
    const std::size_t start = line.find_first_not_of(" \t");
    constexpr std::string_view kOpen = "user_pref(\"";
    if (start == std::string_view::npos || line.substr(start, kOpen.size()) != kOpen)
        return std::nullopt;
    std::string name;
    for (std::size_t i = start + kOpen.size(); i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size())
            name += line[++i];
        else if (line[i] == '"')
            return std::make_pair(name, i + 1);
        else
            name += line[i];
    }
    return std::nullopt;
}

// The file name at the end of a path preference's value, quotes dropped.
std::string LastName(std::string value) {
    // The closing quote goes first, as the search below also stops at quotes and would otherwise
    // return an empty name. The opening quote then serves as the cut for a value without a folder.
    if (!value.empty() && value.back() == '"')
        value.pop_back();
    const std::size_t cut = value.find_last_of("/]\"");
    return cut == std::string::npos ? value : value.substr(cut + 1);
}

constexpr std::string_view kRelSuffix = "-rel";

// The locator is the preference's unescaped name and the entry its whole line, so putting an entry
// back restores the client's own spelling of it.
class Prefs : public ConfigFormat {
  public:
    std::string_view Name() const override { return "prefs"; }

    std::map<std::string, std::string> Entries(std::string_view text) const override {
        std::map<std::string, std::string> entries;
        const ConfigLines lines(text);
        for (const std::string& line : lines.Lines())
            if (const auto name = PrefName(WithoutCr(line)))
                entries.emplace(name->first, std::string(WithoutCr(line)));
        return entries;
    }

    std::optional<std::string> Put(std::string_view text, const std::string& locator,
                                   const std::optional<std::string>& line) const override {
        ConfigLines lines(text);
        std::vector<std::string>& all = lines.Lines();
        // For a removal this starts out true, so every line of that name is erased. Otherwise the
        // first match is replaced in place and any later duplicates are erased.
        bool placed = !line;
        for (std::size_t i = 0; i < all.size();) {
            const auto name = PrefName(WithoutCr(all[i]));
            if (!name || name->first != locator) {
                ++i;
            } else if (!placed) {
                all[i] = lines.WithLineEnd(*line);
                placed = true;
                ++i;
            } else {
                // The index stays put here, since the next line has just moved into this position.
                all.erase(all.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (!placed)
            InsertNearItsFamily(lines, locator, *line);
        return lines.Text();
    }

    std::string Describe(const std::string& locator) const override { return locator; }

    bool IsOurs(const std::string& locator, std::string_view line) const override {
        return (locator.ends_with(".sig_file") || locator.ends_with(".sig_file-rel")) &&
               NamesOurSignature(ValueOf(line));
    }

    // A preference put back goes among those of its identity, in name order
    // where they are sorted, rather than at the end.
    static void InsertNearItsFamily(ConfigLines& lines, const std::string& locator, const std::string& line) {
        // For mail.identity.id1.sig_file the family is "mail.identity.id1.". A name without a dot
        // makes rfind return npos, which plus 1 wraps to 0 and leaves the family empty, so the
        // line is appended.
        const std::string family = locator.substr(0, locator.rfind('.') + 1);
        std::vector<std::string>& all = lines.Lines();
        std::optional<std::size_t> after;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const auto name = PrefName(WithoutCr(all[i]));
            // Remembers the last sibling that sorts before the locator. When all siblings sort
            // after it, none is found and the line goes to the end.
            if (name && !family.empty() && name->first.starts_with(family) && name->first < locator)
                after = i;
        }
        if (!after)
            return lines.Append({line});
        all.insert(all.begin() + static_cast<std::ptrdiff_t>(*after + 1), lines.WithLineEnd(line));
    }

    std::string ValueOf(std::string_view line) const override {
        const auto name = PrefName(line);
        if (!name)
            return std::string(line);
        std::string_view rest = line.substr(name->second);
        // The search starts after the name, so a comma in the name does no harm. The last closing
        // parenthesis is used because a path may hold one: "/a(1).txt" stays whole, with its
        // quotes.
        const std::size_t comma = rest.find(',');
        const std::size_t close = rest.rfind(')');
        if (comma == std::string_view::npos || close == std::string_view::npos || close < comma)
            return std::string(Trimmed(rest));
        return std::string(Trimmed(rest.substr(comma + 1, close - comma - 1)));
    }

    // Thunderbird keeps a file preference also relative to the profile and
    // reads that one first; it writes it for the path Nimbrel set.
    std::vector<std::string> Companions(const std::string& locator) const override {
        if (locator.ends_with(".sig_file"))
            return {locator + std::string(kRelSuffix)};
        return {};
    }

    // The client may write the -rel line itself after the set-up, so its recorded Set can be
    // absent or out of date. It still counts as Nimbrel's if it ends in the same file name as the
    // sig_file that was set: "/p/SIG_nb_default.txt" and "[ProfD]SIG_nb_default.txt" match.
    bool StillOurs(const std::string& locator, const std::optional<std::string>& current,
                   const std::optional<std::string>& set,
                   const std::map<std::string, std::optional<std::string>>& allSet) const override {
        if (ConfigFormat::StillOurs(locator, current, set, allSet))
            return true;
        if (!current || !locator.ends_with(kRelSuffix))
            return false;
        const auto main = allSet.find(locator.substr(0, locator.size() - kRelSuffix.size()));
        return main != allSet.end() && main->second &&
               LastName(ValueOf(*main->second)) == LastName(ValueOf(*current));
    }
};

// Two absent settings are the same, while an absent one differs from any present one, even an
// empty one. Present ones are compared by ValueOf, not by their raw lines.
bool SameSetting(const ConfigFormat& format, const std::optional<std::string>& a,
                 const std::optional<std::string>& b) {
    if (!a || !b)
        return !a && !b;
    return format.ValueOf(*a) == format.ValueOf(*b);
}

std::map<std::string, std::optional<std::string>> AllSet(const std::vector<SettingEdit>& edits) {
    std::map<std::string, std::optional<std::string>> all;
    for (const SettingEdit& e : edits)
        all.emplace(e.Locator, e.Set);
    return all;
}

// What a setting goes back to: a value from before that is Nimbrel's own
// (recorded after a set-up cut short) is no value of the user's.
std::optional<std::string> UsersBefore(const ConfigFormat& format, const SettingEdit& e) {
    // Muttrc's IsOurs accepts any block, so undoing a mutt set-up takes the block out rather than
    // putting an earlier one back.
    return e.Before && format.IsOurs(e.Locator, *e.Before) ? std::nullopt : e.Before;
}

} // namespace

bool ConfigFormat::StillOurs(const std::string&, const std::optional<std::string>& current,
                             const std::optional<std::string>& set,
                             const std::map<std::string, std::optional<std::string>>&) const {
    return SameSetting(*this, current, set);
}

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference. The name must match what earlier records hold, or FindConfigFormat will not find the
// format for them.
const ConfigFormat& IniFormat() {
    static const Ini format("ini", "");
    return format;
}

const ConfigFormat& KMailIdentitiesFormat() {
    static const Ini format("kmail", "uoid");
    return format;
}

const ConfigFormat& MuttrcFormat() {
    static const Muttrc format;
    return format;
}

const ConfigFormat& PrefsFormat() {
    static const Prefs format;
    return format;
}

// Gives null for a name that none of the four formats has, so the caller must check before using
// it.
const ConfigFormat* FindConfigFormat(std::string_view name) {
    for (const ConfigFormat* format :
         {&IniFormat(), &KMailIdentitiesFormat(), &MuttrcFormat(), &PrefsFormat()})
        if (format->Name() == name)
            return format;
    return nullptr;
}

void RecordEdits(const ConfigFormat& format, std::string_view before, std::string_view after,
                 std::vector<SettingEdit>& edits) {
    const auto b = format.Entries(before);
    const auto a = format.Entries(after);
    std::set<std::string> changed;
    const auto note = [&](const std::string& locator) {
        // Raw lines are compared here, so a mere change of spelling is recorded too and can be put
        // back.
        if (Get(b, locator) == Get(a, locator))
            return;
        changed.insert(locator);
        // A companion is recorded even when it did not change, so that its state from before is
        // known if the client writes it later.
        for (const std::string& companion : format.Companions(locator))
            changed.insert(companion);
    };
    // The first pass finds settings changed or removed, the second those added. A locator met in
    // both is held once by the set.
    for (const auto& [locator, line] : b)
        note(locator);
    for (const auto& [locator, line] : a)
        note(locator);
    for (const std::string& locator : changed) {
        auto it = std::find_if(edits.begin(), edits.end(),
                               [&](const SettingEdit& e) { return e.Locator == locator; });
        if (it == edits.end())
            edits.push_back({locator, Get(b, locator), Get(a, locator)});
        else
            it->Set = Get(a, locator);
    }
}

std::string WithoutOurs(const ConfigFormat& format, std::string_view text) {
    std::string out(text);
    // The settings are listed from the original text while the removals build up in out, so each
    // Put must work on out to keep the earlier ones.
    for (const auto& [locator, lines] : format.Entries(text))
        if (format.IsOurs(locator, lines))
            if (auto put = format.Put(out, locator, std::nullopt))
                out = std::move(*put);
    return out;
}

Reverted RevertEdits(const ConfigFormat& format, std::string_view current,
                     const std::vector<SettingEdit>& edits) {
    Reverted out{std::string(current), {}};
    // Read once from the file as it stands. Each edit has its own locator, so putting one back
    // does not make the value read for another out of date.
    const auto now = format.Entries(current);
    const auto allSet = AllSet(edits);
    for (const SettingEdit& e : edits) {
        const auto value = Get(now, e.Locator);
        const auto before = UsersBefore(format, e);
        // For an edit from A to B: a file holding A needs nothing, one holding B goes back to A,
        // and one holding C is left alone and reported.
        if (SameSetting(format, value, before))
            continue;
        if (!format.StillOurs(e.Locator, value, e.Set, allSet)) {
            out.Left.push_back(format.Describe(e.Locator));
            continue;
        }
        // No value means the place for the line is gone; the text built so far stays and the
        // setting is reported as left.
        if (auto text = format.Put(out.Text, e.Locator, before))
            out.Text = std::move(*text);
        else
            out.Left.push_back(format.Describe(e.Locator));
    }
    return out;
}

bool HoldsEdits(const ConfigFormat& format, std::string_view current, const std::vector<SettingEdit>& edits) {
    const auto now = format.Entries(current);
    // Edits that only removed something are skipped, as are those whose set value equals what the
    // user had before: finding that value would not show that the set-up is still in place. One
    // remaining match is enough.
    for (const SettingEdit& e : edits)
        if (e.Set && !SameSetting(format, e.Set, UsersBefore(format, e)) &&
            SameSetting(format, Get(now, e.Locator), e.Set))
            return true;
    return false;
}

} // namespace nimbrel
