#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>

#include "core/AppContext.h"
#include "designer/SigDesign.h"

namespace nimbrel {

inline constexpr const char* kChangesSavedMessage = "Your changes have been saved..";
inline constexpr const char* kNewTemplateSavedMessage = "Your new Signature has been saved ..";

// Two lower-case letters, the minute, the second and a number 0-99, all in
// decimal without leading zeros.
std::string RandomTemplateName(const LocalDateTime& now, std::mt19937& random);

// A random name plus `extension` that names no file in `folder` yet; drawn
// again while it does, so a new template never replaces another. Throws
// when the folder cannot be searched or no free name turns up.
std::string NewTemplateFileName(const std::filesystem::path& folder, std::string_view extension,
                                const Clock& clock, std::mt19937& random);

enum class CopyResult {
    Copied = 0,
    SamePath = 1,
    SourceUnreadable = 2,
    DestinationUnwritable = 3,
    ShortWrite = 4
};

// Copies a file byte for byte in blocks of 2048 bytes, after trimming blanks
// from both ends of both paths.
CopyResult CopyPictureFile(std::string_view source, std::string_view destination);

// Writes the model as a template and records it in the catalogue: over the
// file at design.TemplatePath when `editing`, else as a new file under a new
// random name. An HTML template's picture, unless it is in the images folder
// already, must be a PNG, GIF or JPEG file and is copied there under a plain
// name that no other picture has (the same picture found there is reused).
// An edited file is replaced atomically, and a failed write throws before
// the catalogue is touched; a new template's entry is recorded before its
// file appears under its name, so a save cut short never leaves a template
// without it. Tells the user through the Ui port and answers the template's
// file name.
std::string WriteTemplate(AppContext& ctx, const SigDesign& design, const std::string& displayName,
                          bool editing, std::mt19937& random);

} // namespace nimbrel
