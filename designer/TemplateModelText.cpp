/*
 * Turns the design model into lines of text and back. FormatTemplateModel writes each line in a
 * fixed order, while ParseTemplateModel accepts the lines in any order and hands each value to the
 * reader for its kind. The readers take the whole line along with the value, only so that Fail can
 * quote it. The first bad line throws ModelFormatError, so a caller never receives a half-filled
 * model. A key added or moved on one side must change on the other too.
 */
#include "designer/TemplateModelText.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "designer/Colors.h"
#include "designer/DesignerInput.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace {

char Flag(bool on) {
    return on ? '1' : '0';
}
const char* YesNo(bool on) {
    return on ? "yes" : "no";
}

// Never returns, so the readers can go on after a failed check without an else branch.
[[noreturn]] void Fail(const std::string& line, const std::string& why) {
    throw ModelFormatError("Bad line \"" + ShortQuote(line) + "\": " + why);
}

bool ReadFlag(const std::string& line, std::string_view value) {
    if (value != "0" && value != "1")
        Fail(line, "a flag must be 0 or 1");
    return value == "1";
}

// With mayBeEmpty an empty value passes and stays empty; otherwise it fails like any other text
// that is not a colour. The letter case is kept as given.
std::string ReadColor(const std::string& line, std::string_view value, bool mayBeEmpty) {
    if (!(mayBeEmpty && value.empty()) && !IsColorText(value))
        Fail(line, "a colour must be six hexadecimal digits");
    return std::string(value);
}

// "Key=value;Key=value..." with exactly these keys in this order.
std::vector<std::string> ReadValues(const std::string& line, std::string_view text,
                                    const std::vector<std::string_view>& keys) {
    // Eats the text from the front, one key and value per turn. For
    // "Align=LEFT;CellColor=ffffff;..." the first turn removes "Align=", takes "LEFT" up to the
    // semicolon and leaves "CellColor=ffffff;..." for the next. A missing, misspelt or misplaced
    // key fails at the prefix check.
    std::vector<std::string> values;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const std::string prefix = std::string(keys[i]) + "=";
        if (text.substr(0, prefix.size()) != prefix)
            Fail(line, "expected " + prefix);
        text.remove_prefix(prefix.size());
        // The last value takes all the text that is left, semicolons included, so extra keys at
        // the end of a line land in it and are refused by that value's own check.
        const bool last = i + 1 == keys.size();
        const std::size_t end = last ? text.size() : text.find(';');
        // Only a value before the last can get here, so keys[i + 1] exists. Without a semicolon
        // the next key cannot follow, and the message names that key.
        if (end == std::string_view::npos)
            Fail(line, "expected " + std::string(keys[i + 1]) + "=");
        values.emplace_back(text.substr(0, end));
        text.remove_prefix(last ? end : end + 1);
    }
    return values;
}

FieldStyle ReadField(const std::string& line, std::string_view text) {
    // ReadValues returns one value per key in the order of this list or throws, so the indexes
    // below must follow any change to the list.
    const std::vector<std::string> v = ReadValues(
        line, text,
        {"Bold", "Italic", "Underline", "Styled", "FontFamily", "FontSize", "FontColor", "BackColor"});
    FieldStyle style;
    style.Bold = ReadFlag(line, v[0]);
    style.Italic = ReadFlag(line, v[1]);
    style.Underline = ReadFlag(line, v[2]);
    style.Styled = ReadFlag(line, v[3]);
    if (!IsFontFamilyText(v[4]))
        Fail(line, "a font family is letters, digits, blanks, -, _ and commas (at most 100)");
    style.FontFamily = v[4];
    if (!IsFontSizeText(v[5]))
        Fail(line, "a font size is one to three digits");
    style.FontSize = v[5];
    style.FontColor = ReadColor(line, v[6], true);
    style.BackColor = ReadColor(line, v[7], true);
    return style;
}

TableStyle ReadTable(const std::string& line, std::string_view text) {
    const std::vector<std::string> v =
        ReadValues(line, text, {"Align", "CellColor", "BorderWidth", "BorderColor"});
    TableStyle table;
    if (v[0] != "LEFT" && v[0] != "CENTER" && v[0] != "RIGHT")
        Fail(line, "the alignment is LEFT, CENTER or RIGHT");
    table.Align = v[0];
    table.CellColor = ReadColor(line, v[1], false);
    // Exactly one character, so "5" passes while "05", "6" and an empty value fail.
    if (v[2].size() != 1 || v[2][0] < '0' || v[2][0] > '5')
        Fail(line, "the border width is 0 to 5");
    table.BorderWidth = v[2];
    table.BorderColor = ReadColor(line, v[3], true);
    return table;
}

bool ReadYesNo(const std::string& line, std::string_view value) {
    if (value != "yes" && value != "no")
        Fail(line, "expected yes or no");
    return value == "yes";
}

std::array<bool, kPartCount> ReadShown(const std::string& line, std::string_view value) {
    // The length is checked first, so each flag below is exactly one character and none is left
    // over.
    if (value.size() != kPartCount)
        Fail(line, "expected seven flags");
    std::array<bool, kPartCount> shown{};
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i] = ReadFlag(line, value.substr(i, 1));
    return shown;
}

// "Name: value"; "Name:" alone gives an empty value, as an editor that
// strips trailing blanks leaves "Picture: ".
std::pair<std::string, std::string_view> SplitKey(const std::string& line) {
    // Splits at the first ": ", so "Picture: a: b.png" gives the name "Picture" and the value "a:
    // b.png". The value is a view into the line and must not outlive it.
    const std::size_t colon = line.find(": ");
    if (colon != std::string::npos)
        return {line.substr(0, colon), std::string_view(line).substr(colon + 2)};
    // back() needs a line that is not empty; ParseTemplateModel skips empty ones before calling.
    if (line.back() == ':')
        return {line.substr(0, line.size() - 1), {}};
    return {line, {}};
}

} // namespace

std::string FormatTemplateModel(const SigDesign& design, bool editable) {
    std::string out = "Shown: ";
    for (bool shown : design.Shown)
        out += Flag(shown);
    out += '\n';
    // Fields are numbered from 1, here and in the text.
    for (int field = 1; field <= kFieldCount; ++field) {
        const FieldStyle& s = design.Styles.Field(field);
        out += "Field " + std::to_string(field) + ": Bold=" + Flag(s.Bold) + ";Italic=" + Flag(s.Italic) +
               ";Underline=" + Flag(s.Underline) + ";Styled=" + Flag(s.Styled) +
               ";FontFamily=" + s.FontFamily + ";FontSize=" + s.FontSize + ";FontColor=" + s.FontColor +
               ";BackColor=" + s.BackColor + "\n";
    }
    const TableStyle& t = design.Styles.Table;
    out += "Table: Align=" + t.Align + ";CellColor=" + t.CellColor + ";BorderWidth=" + t.BorderWidth +
           ";BorderColor=" + t.BorderColor + "\n";
    // Only the file name is written, so the folder is lost and the parser hands the name back
    // apart from the design. An empty path leaves "Picture: " with nothing after it.
    out += "Picture: " + std::filesystem::path(design.PicturePath).filename().string() + "\n";
    out += std::string("Editable: ") + YesNo(editable) + "\n";
    out += std::string("TextMode: ") + YesNo(design.TextMode) + "\n";
    return out;
}

ParsedTemplateModel ParseTemplateModel(std::string_view text) {
    // Checked before any line is read, so no message ever repeats such bytes.
    if (text.find('\0') != std::string_view::npos)
        throw ModelFormatError("The model holds a NUL byte");
    if (!IsValidUtf8(text))
        throw ModelFormatError("The model is not UTF-8 text");
    ParsedTemplateModel model;
    // Counts each line name, both to refuse a repeated line and to find the missing ones after the
    // loop.
    std::map<std::string, int> seen;
    for (const std::string& line : SplitLines(text)) {
        if (line.empty())
            continue;
        const auto [name, value] = SplitKey(line);
        // Counted before the value is read, so a second "Table:" line fails as given twice
        // whatever it holds.
        if (++seen[name] > 1)
            Fail(line, "given twice");
        // A field name must be seven characters ending in 1 to 6: "Field 6" gives '6' - '0' = 6,
        // while "Field 7" and "Field 10" end as unknown lines. The Editable value is only checked,
        // since the parsed model has no place for it.
        if (name == "Shown")
            model.Design.Shown = ReadShown(line, value);
        else if (name.size() == 7 && name.rfind("Field ", 0) == 0 && name[6] >= '1' && name[6] <= '6')
            model.Design.Styles.Field(name[6] - '0') = ReadField(line, value);
        else if (name == "Table")
            model.Design.Styles.Table = ReadTable(line, value);
        else if (name == "Picture")
            model.Picture = std::string(value);
        else if (name == "Editable")
            ReadYesNo(line, value);
        else if (name == "TextMode")
            model.Design.TextMode = ReadYesNo(line, value);
        else
            Fail(line, "unknown line");
    }
    // Runs after the loop because the lines may come in any order. Editable is left out as it may
    // be absent; empty input fails here on "Shown".
    for (const char* required : {"Shown", "Field 1", "Field 2", "Field 3", "Field 4", "Field 5", "Field 6",
                                 "Table", "Picture", "TextMode"})
        if (seen.count(required) == 0)
            throw ModelFormatError(std::string("Missing line \"") + required + ":\"");
    return model;
}

} // namespace nimbrel
