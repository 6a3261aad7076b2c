/*
 * Splits a configuration text into lines, finds its sections and keys, and joins the lines again
 * with unedited ones unchanged. Sections are worked out afresh from the lines at each call and
 * hold plain indexes, so a Section taken before an edit that adds or removes lines may no longer
 * fit and should be fetched again. Value, Set, SetLine and Remove match keys through EntryKey, so
 * they agree on what counts as an entry.
 */
#include "mailclients/ConfigLines.h"

#include <stdexcept>

namespace nimbrel {

namespace {

std::string_view WithoutCr(std::string_view line) {
    return !line.empty() && line.back() == '\r' ? line.substr(0, line.size() - 1) : line;
}

std::optional<std::string> SectionName(std::string_view line);

} // namespace

// "Name[$e] = x" gives "Name". A key that begins with '[' is not cut, as nothing would be left of
// it. The result is a view into `line`.
std::string_view EntryKey(std::string_view line) {
    line = WithoutCr(line);
    if (IsCommentLine(line))
        return {};
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return {};
    std::string_view key = Trimmed(line.substr(0, eq));
    if (const std::size_t bracket = key.find('['); bracket != std::string_view::npos && bracket > 0)
        key = Trimmed(key.substr(0, bracket));
    return key;
}

namespace {

std::string_view KeyOf(std::string_view line) {
    return EntryKey(line);
}

std::optional<std::string> SectionName(std::string_view line) {
    const std::string_view t = Trimmed(WithoutCr(line));
    // The size check keeps a lone "[" or "]" from counting as a header; "[]" is a section with an
    // empty name.
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return std::nullopt;
    return std::string(t.substr(1, t.size() - 2));
}

} // namespace

bool IsCommentLine(std::string_view line) {
    const std::string_view t = Trimmed(line);
    return !t.empty() && (t.front() == '#' || t.front() == ';');
}

// "a\nb" gives two lines and no final break, while "a\n" gives one line with it. An empty text has
// no lines. The first line alone decides whether added lines get a CR.
ConfigLines::ConfigLines(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t nl = text.find('\n', start);
        if (nl == std::string_view::npos) {
            m_lines.emplace_back(text.substr(start));
            m_finalBreak = false;
            break;
        }
        m_lines.emplace_back(text.substr(start, nl - start));
        start = nl + 1;
    }
    m_crlf = !m_lines.empty() && m_lines.front().ends_with('\r');
}

std::string ConfigLines::Text() const {
    std::string out;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        out += m_lines[i];
        // The last line gets a break only if the text had one or an edit asked for it.
        if (i + 1 < m_lines.size() || m_finalBreak)
            out += '\n';
    }
    return out;
}

std::vector<ConfigLines::Section> ConfigLines::Sections() const {
    std::vector<Section> sections;
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        auto name = SectionName(m_lines[i]);
        if (!name)
            continue;
        // Each section first runs to the end of the file; the next header found cuts it short.
        if (!sections.empty())
            sections.back().End = i;
        sections.push_back({std::move(*name), i, m_lines.size()});
    }
    return sections;
}

std::optional<ConfigLines::Section> ConfigLines::FindSection(std::string_view name) const {
    for (const Section& s : Sections())
        if (s.Name == name)
            return s;
    return std::nullopt;
}

ConfigLines::Section ConfigLines::SectionAt(std::size_t header) const {
    for (const Section& s : Sections())
        if (s.Header == header)
            return s;
    throw std::out_of_range("no section starts at line " + std::to_string(header));
}

std::optional<std::size_t> ConfigLines::KeyLine(const Section& section, std::string_view key,
                                                std::size_t from) const {
    for (std::size_t i = from; i < section.End; ++i)
        if (KeyOf(m_lines[i]) == key)
            return i;
    return std::nullopt;
}

std::optional<std::string> ConfigLines::Value(const Section& section, std::string_view key) const {
    const auto line = KeyLine(section, key, section.Header + 1);
    if (!line)
        return std::nullopt;
    // A line matched by a non-empty key has an '=', and the value is all that follows the first
    // one, further '=' signs included.
    const std::string_view text = WithoutCr(m_lines[*line]);
    return std::string(Trimmed(text.substr(text.find('=') + 1)));
}

std::string ConfigLines::WithLineEnd(std::string line) const {
    if (m_crlf)
        line += '\r';
    return line;
}

void ConfigLines::Set(const Section& section, std::string_view key, std::string_view separator,
                      std::string_view value) {
    SetLine(section, key, std::string(key) + std::string(separator) + std::string(value));
}

void ConfigLines::Remove(const Section& section, std::string_view key) {
    // The Section is the caller's copy, so its End is tracked here and lowered with each erased
    // line; otherwise the loop would run into the next section.
    std::size_t end = section.End;
    for (std::size_t i = section.Header + 1; i < end;) {
        if (KeyOf(m_lines[i]) == key) {
            m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
            --end;
        } else {
            ++i;
        }
    }
}

void ConfigLines::SetLine(const Section& section, std::string_view key, std::string line) {
    line = WithLineEnd(std::move(line));
    if (const auto first = KeyLine(section, key, section.Header + 1)) {
        // Replacing in place keeps the entry's position; the loop below then drops later lines of
        // the same key, so one is left.
        m_lines[*first] = std::move(line);
        std::size_t end = section.End;
        for (std::size_t i = *first + 1; i < end;) {
            if (KeyOf(m_lines[i]) == key) {
                m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(i));
                --end;
            } else {
                ++i;
            }
        }
        return;
    }
    // With the header at 3, entries at 4 and 5, a blank at 6 and End 7, `at` steps back to 6 and
    // the new line goes before the blank. It stops right after the header in a section without
    // entries.
    std::size_t at = section.End;
    while (at > section.Header + 1 &&
           (Trimmed(WithoutCr(m_lines[at - 1])).empty() || IsCommentLine(m_lines[at - 1])))
        --at;
    // The new line becomes the file's last one here, and it is written with a line break.
    if (at == m_lines.size())
        m_finalBreak = true;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

// Lines come without their ends. A former last line without a break gets one from Text, since it
// is no longer last.
void ConfigLines::Append(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
        m_lines.push_back(WithLineEnd(line));
    m_finalBreak = true;
}

} // namespace nimbrel
