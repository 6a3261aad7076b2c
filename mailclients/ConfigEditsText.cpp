// The set-up record's text of the settings changed: one line per setting,
// its locator, value before and value set, tab-separated and escaped.
#include <stdexcept>

#include "core/Text.h"
#include "mailclients/ConfigFormat.h"
#include "mailclients/ConfigLines.h"

namespace nimbrel {

namespace {

// The tab separates the fields, the line breaks the settings.
std::string Escaped(std::string_view text) {
    // The backslash is in the list too: otherwise a value holding a backslash and a t would come
    // back from Unescaped as a tab.
    return BackslashEscaped(text, "\\\t\n\r");
}

// Reverses Escaped in one pass, taking a backslash and the character after it together. A doubled
// backslash followed by t therefore gives one backslash and a t, not a tab.
std::string Unescaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
    }
    return out;
}

// The leading sign keeps an absent setting apart from an empty one: absent is "-", empty is "+",
// and a value that is itself a minus sign is "+-".
std::string OptionalText(const std::optional<std::string>& value) {
    return value ? "+" + Escaped(*value) : "-";
}

std::optional<std::string> ParseOptional(std::string_view field) {
    if (field == "-")
        return std::nullopt;
    if (field.empty() || field.front() != '+')
        throw std::runtime_error("Damaged set-up record: unreadable setting");
    return Unescaped(field.substr(1));
}

// N tabs give N + 1 fields, empty ones included, so the caller can check the count. The fields are
// views into the line, which must outlive them.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (std::size_t tab = line.find('\t'); tab != std::string_view::npos; tab = line.find('\t', start)) {
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

} // namespace

std::string EditsText(std::string_view formatName, const std::vector<SettingEdit>& edits) {
    std::string text = std::string(formatName) + '\n';
    for (const SettingEdit& e : edits)
        text += Escaped(e.Locator) + '\t' + OptionalText(e.Before) + '\t' + OptionalText(e.Set) + '\n';
    return text;
}

std::pair<std::string, std::vector<SettingEdit>> ParseEditsText(std::string_view text) {
    // Copied out, because the ConfigLines object is gone at the end of this statement.
    const std::vector<std::string> lines = ConfigLines(text).Lines();
    if (lines.empty())
        throw std::runtime_error("Damaged set-up record: no format");
    std::vector<SettingEdit> edits;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const auto fields = Fields(lines[i]);
        if (fields.size() != 3)
            throw std::runtime_error("Damaged set-up record: a setting without its values");
        edits.push_back({Unescaped(fields[0]), ParseOptional(fields[1]), ParseOptional(fields[2])});
    }
    return {lines.front(), std::move(edits)};
}

} // namespace nimbrel
