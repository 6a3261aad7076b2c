/*
 * Lists the catalogued templates the designer can open and loads a chosen one into the design
 * model. Loading runs in three steps: FindTemplateEntry turns a display name into a catalogue
 * entry, ReadTemplateFile reads and parses its file, and ApplyLoadedTemplate copies the result
 * into the design. Only the last step changes the design, so a failed read leaves it as it was.
 */
#include "designer/TemplateLoad.h"

#include <algorithm>
#include <filesystem>
#include <strings.h>

#include "core/Data.h"
#include "core/Settings.h"
#include "designer/TemplateSave.h"
#include "platform/TextFile.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

} // namespace

bool IsRichTextName(const std::string& fileName) {
    const std::string extension = fs::path(fileName).extension().string();
    return strcasecmp(extension.c_str(), ".rtf") == 0;
}

std::vector<std::string> ListableDisplayNames(AppContext& ctx) {
    std::vector<std::string> names;
    try {
        ctx.Platform.SettingsStore.CreateKey(kCatalogueKey);
    } catch (const StoreError&) {
        // A store that refuses the key gives an empty list, not an error.
        return names;
    }
    for (const CatalogueEntry& entry : ReadCatalogue(ctx.Platform.SettingsStore)) {
        std::error_code ec;
        // The error_code form answers false where the other would throw, so one unreachable file
        // costs only its own entry.
        if (!IsRichTextName(entry.FileName) && fs::is_regular_file(TemplatesFolder(ctx) / entry.FileName, ec))
            names.push_back(entry.DisplayName);
    }
    // Stable, so names that differ only in case, such as "Ada" and "ada", keep their catalogue
    // order.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    });
    return names;
}

std::optional<CatalogueEntry> FindTemplateEntry(AppContext& ctx, const std::string& displayName) {
    for (CatalogueEntry& entry : ReadCatalogue(ctx.Platform.SettingsStore))
        if (entry.DisplayName == displayName)
            return std::move(entry);
    return std::nullopt;
}

LoadedTemplate ReadTemplateFile(const AppContext& ctx, const CatalogueEntry& entry) {
    LoadedTemplate loaded;
    loaded.Entry = entry;
    loaded.Path = (TemplatesFolder(ctx) / entry.FileName).string();
    loaded.Lines = ReadTextLines(loaded.Path);
    loaded.ReadBack = ReadTemplate(entry.FileName, loaded.Lines);
    return loaded;
}

void ApplyLoadedTemplate(const AppContext& ctx, const LoadedTemplate& loaded, SigDesign& design) {
    const TemplateReadBack& readBack = loaded.ReadBack;
    design.TemplatePath = loaded.Path;
    design.Shown = readBack.Shown;
    design.TextMode = readBack.TextMode;
    // Cleared first, or the previous template's picture would survive when this one names none
    // that can be used.
    design.PicturePath.clear();
    std::error_code ec;
    const fs::path picture = ImagesFolder(ctx) / readBack.PictureName;
    // Joining an absolute path to a folder drops the folder, so the name must pass IsPlainFileName
    // before the joined path is used.
    if (IsPlainFileName(readBack.PictureName) && fs::is_regular_file(picture, ec))
        design.PicturePath = picture.string();
    if (readBack.Styles)
        design.Styles = *readBack.Styles;
}

} // namespace nimbrel
