/*
 * Checks names, font values and picture files for the designer, and shapes text for file names and
 * messages. Display names are judged by code point through ForEachCodePoint, while font values and
 * picture names are handled byte by byte as ASCII. A picture's kind comes from its leading bytes,
 * and that kind then supplies the extension of its new name.
 */
#include "designer/DesignerInput.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "platform/TextFile.h"

namespace nimbrel {
namespace {

bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The code point that starts at `at` in valid UTF-8, and how many bytes it has.
std::pair<char32_t, std::size_t> DecodeAt(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // The mask strips the length bits of the lead byte: 0x1F, 0x0F or 0x07 for two, three or four
    // bytes. For C3 A9 it leaves 3, and 3 * 64 + 0x29 is U+00E9.
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i)
        cp = (cp << 6) | (byte(i) & 0x3F);
    return {cp, length};
}

bool IsControl(char32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// The code points of valid UTF-8 text, or nothing for invalid text.
template <class Visit> bool ForEachCodePoint(std::string_view text, Visit visit) {
    // DecodeAt takes the length from the lead byte without a bounds check, so broken text has to
    // be turned away before the first visit.
    if (!IsValidUtf8(text))
        return false;
    for (std::size_t at = 0; at < text.size();) {
        const auto [cp, length] = DecodeAt(text, at);
        visit(cp);
        at += length;
    }
    return true;
}

} // namespace

NameCheck CheckDisplayName(std::string_view name) {
    // Only spaces count here; a name of tabs goes on and ends as Invalid, since a tab is a control
    // character.
    if (name.find_first_not_of(' ') == std::string_view::npos)
        return NameCheck::Empty;
    std::size_t characters = 0;
    bool refused = false;
    const bool utf8 = ForEachCodePoint(name, [&](char32_t cp) {
        ++characters;
        refused = refused || IsControl(cp) || cp == '<' || cp == '>';
    });
    if (!utf8 || refused || characters > kMaxDisplayNameLength)
        return NameCheck::Invalid;
    return NameCheck::Valid;
}

bool IsFontFamilyText(std::string_view family) {
    return family.size() <= kMaxFontFamilyLength && std::all_of(family.begin(), family.end(), [](char c) {
               return IsAsciiLetterOrDigit(c) || c == ' ' || c == '-' || c == '_' || c == ',';
           });
}

bool IsFontSizeText(std::string_view size) {
    return size.size() <= 3 &&
           std::all_of(size.begin(), size.end(), [](char c) { return c >= '0' && c <= '9'; });
}

PictureKind PictureKindOfBytes(std::string_view first) {
    if (first.starts_with("\x89PNG\r\n\x1A\n"))
        return PictureKind::Png;
    if (first.starts_with("GIF87a") || first.starts_with("GIF89a"))
        return PictureKind::Gif;
    if (first.starts_with("\xFF\xD8\xFF"))
        return PictureKind::Jpeg;
    return PictureKind::NotAPicture;
}

PictureKind PictureKindOfFile(const std::filesystem::path& path) {
    std::error_code ec;
    // With the error_code a missing path answers false instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec))
        return PictureKind::NotAPicture;
    std::ifstream in(path, std::ios::binary);
    std::array<char, 8> head{};
    in.read(head.data(), head.size());
    // gcount keeps the unread zeros of head out of the view; a file that fails to open gives an
    // empty one.
    return PictureKindOfBytes(std::string_view(head.data(), static_cast<std::size_t>(in.gcount())));
}

std::string_view PictureExtension(PictureKind kind) {
    switch (kind) {
    case PictureKind::Png:
        return ".png";
    case PictureKind::Gif:
        return ".gif";
    case PictureKind::Jpeg:
        return ".jpg";
    case PictureKind::NotAPicture:
        break;
    }
    return {};
}

std::string PlainPictureName(std::string_view sourceFileName, PictureKind kind) {
    constexpr std::size_t kMaxStem = 60;
    const std::size_t dot = sourceFileName.rfind('.');
    // A leading dot starts no extension, so ".png" is taken whole as the stem.
    const std::string_view stem =
        dot == 0 || dot == std::string_view::npos ? sourceFileName : sourceFileName.substr(0, dot);
    std::string plain;
    // "My photo (1).jpeg" leaves "My_photo_1_" here; the trailing '_' goes below, and kind Jpeg
    // makes it "My_photo_1.jpg". Refused characters at the front leave no '_'.
    for (char c : stem) {
        const bool keep = IsAsciiLetterOrDigit(c) || c == '-' || c == '_';
        if (keep)
            plain += c;
        else if (!plain.empty() && plain.back() != '_')
            plain += '_';
        if (plain.size() == kMaxStem)
            break;
    }
    while (!plain.empty() && plain.back() == '_')
        plain.pop_back();
    if (plain.empty())
        plain = "picture";
    return plain + std::string(PictureExtension(kind));
}

std::string ShortQuote(std::string_view text, std::size_t limit) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size() && out.size() < limit) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // substr stops at the end of the text, so a sequence cut short there fails IsValidUtf8,
        // which has to run before DecodeAt.
        const std::string_view piece = text.substr(at, length);
        // Terminal controls and broken bytes are shown as '?', never passed on.
        if (IsValidUtf8(piece) && !IsControl(DecodeAt(piece, 0).first)) {
            out += piece;
            at += length;
        } else {
            out += '?';
            // Only one byte is skipped, so a good character after a broken lead survives: C3
            // followed by '(' gives "?(".
            at += 1;
        }
    }
    if (at < text.size())
        out += "...";
    return out;
}

} // namespace nimbrel
