/*
 * Derives the template and image folders from the program folder, and makes sure the signature
 * folder exists.
 */
#include "core/AppFolders.h"

#include <stdexcept>
#include <string>

namespace nimbrel {
namespace fs = std::filesystem;

fs::path TemplatesFolder(std::string_view appDir) {
    return fs::path(appDir) / "templates";
}

fs::path TemplatesFolder(const AppContext& ctx) {
    return TemplatesFolder(ctx.AppDir);
}

fs::path ImagesFolder(std::string_view appDir) {
    return TemplatesFolder(appDir) / "images";
}

fs::path ImagesFolder(const AppContext& ctx) {
    return ImagesFolder(ctx.AppDir);
}

void CreateSigsFolder(const AppContext& ctx) {
    const std::string folder = ctx.AppDir + "sigs";
    std::error_code ec;
    fs::create_directories(folder, ec);
    // create_directories returns false for a folder that already exists, so the error code and the
    // folder itself are checked instead of that result.
    if (ec || !fs::is_directory(folder, ec))
        throw std::runtime_error("Cannot create " + folder);
}

} // namespace nimbrel
