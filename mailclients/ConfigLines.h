#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Text.h"

namespace nimbrel {

// A configuration file as lines, for edits that leave every line they do not
// name byte for byte as it was: each line keeps its own CR, the final line
// break is kept or left out as it was.
class ConfigLines {
  public:
    explicit ConfigLines(std::string_view text);
    std::string Text() const;

    struct Section {
        std::string Name;   // between the brackets, as written
        std::size_t Header; // index of the "[...]" line
        std::size_t End;    // one past its last line
    };
    // "[Name]" sections in file order; lines before the first belong to none.
    std::vector<Section> Sections() const;
    std::optional<Section> FindSection(std::string_view name) const;
    // The section whose "[...]" line is line `header`, as it stands now:
    // after an edit, the same section even where another has its name.
    Section SectionAt(std::size_t header) const;

    // The value of `key` in `section` ("key = value" or "key=value"), blanks
    // around it dropped; a key written with a "[...]" suffix (KConfig flags)
    // counts as the key.
    std::optional<std::string> Value(const Section& section, std::string_view key) const;

    // Puts "key" + separator + value in the section: in place of the key's
    // first line (further lines of the same key go), else after the
    // section's last entry, before the blank and comment lines that follow it.
    void Set(const Section& section, std::string_view key, std::string_view separator,
             std::string_view value);
    // As Set, with the whole line as given (without its line end).
    void SetLine(const Section& section, std::string_view key, std::string line);
    // Takes every line of `key` out of the section.
    void Remove(const Section& section, std::string_view key);

    // The line ended as the file's lines are: with a CR in a CR LF file.
    std::string WithLineEnd(std::string line) const;

    // Adds lines at the end (the file gets a final line break).
    void Append(const std::vector<std::string>& lines);

    const std::vector<std::string>& Lines() const { return m_lines; }
    std::vector<std::string>& Lines() { return m_lines; }

  private:
    std::optional<std::size_t> KeyLine(const Section& section, std::string_view key, std::size_t from) const;

    std::vector<std::string> m_lines; // without '\n', with any '\r'
    bool m_finalBreak = true;
    bool m_crlf = false;
};

// The key of a "key=value" line, without a "[...]" flag suffix; empty for a
// line that holds no entry.
std::string_view EntryKey(std::string_view line);

// True for lines that start with '#' or ';' after blanks.
bool IsCommentLine(std::string_view line);

} // namespace nimbrel
