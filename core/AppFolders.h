#pragma once

#include <filesystem>
#include <string_view>

#include "core/AppContext.h"

namespace nimbrel {

// The program folder's templates/ and templates/images/ folders; appDir ends
// with '/'.
std::filesystem::path TemplatesFolder(std::string_view appDir);
std::filesystem::path TemplatesFolder(const AppContext& ctx);
std::filesystem::path ImagesFolder(std::string_view appDir);
std::filesystem::path ImagesFolder(const AppContext& ctx);

// AppDir + "sigs", created when missing, as the tray's main window and the
// CLI need it before any signature is written; raises "Cannot create " + the
// folder when that fails.
void CreateSigsFolder(const AppContext& ctx);

} // namespace nimbrel
