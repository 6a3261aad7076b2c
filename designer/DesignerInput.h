#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace nimbrel {

// What the designer accepts from the user or a script before anything is
// written: a value that passes can neither end the comment or attribute it
// is written into nor turn the template's text into another encoding.

inline constexpr std::size_t kMaxDisplayNameLength = 100; // characters, not bytes
inline constexpr std::size_t kMaxFontFamilyLength = 100;

enum class NameCheck { Valid, Empty, Invalid };

// Empty also for a name of blanks only. Invalid: not UTF-8, a control
// character (C0, DEL, C1), '<' or '>', or more than 100 characters.
NameCheck CheckDisplayName(std::string_view name);

// A font name or a list of them: empty, or letters, digits, blanks, '-',
// '_' and ',' (ASCII; the shipped templates name "Georgia, serif"), at most
// 100 of them. Nothing that could end the style attribute or the
// declaration, nor a '%' that would make a placeholder.
bool IsFontFamilyText(std::string_view family);
// Empty, or one to three digits.
bool IsFontSizeText(std::string_view size);

inline constexpr const char* kNotAPictureMessage = "A picture must be a PNG, GIF or JPEG file.";

enum class PictureKind { NotAPicture, Png, Gif, Jpeg };

// Known by the first bytes of the file, never by its name.
PictureKind PictureKindOfBytes(std::string_view firstBytes);
// NotAPicture also when the file cannot be read or is no regular file.
PictureKind PictureKindOfFile(const std::filesystem::path& path);
std::string_view PictureExtension(PictureKind kind); // ".png", ".gif", ".jpg"

// The name a picture gets in the images folder: the letters, digits, '-'
// and '_' of its own name (others become '_', runs of them one), at most 60,
// "picture" when none is left, and the extension of its kind. Such a name
// needs no escaping in an HTML attribute nor in a URL.
std::string PlainPictureName(std::string_view sourceFileName, PictureKind kind);

// At most `limit` bytes of `text`, cut at a character boundary, with "..."
// after a cut: error messages quote input without repeating all of it.
std::string ShortQuote(std::string_view text, std::size_t limit = 40);

} // namespace nimbrel
