#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/AppContext.h"
#include "core/TemplateCatalogue.h"
#include "designer/SigDesign.h"
#include "designer/TemplateFormat.h"

namespace nimbrel {

// A rich-text template stays in the catalogue but the designer never opens it.
bool IsRichTextName(const std::string& fileName);

// The display names the template list shows: entries whose file is in the
// templates folder and is not a rich-text template, sorted without letter
// case. An entry whose file is missing is left out: loading it could only fail.
std::vector<std::string> ListableDisplayNames(AppContext& ctx);

// The first catalogue entry with exactly this display name.
std::optional<CatalogueEntry> FindTemplateEntry(AppContext& ctx, const std::string& displayName);

struct LoadedTemplate {
    CatalogueEntry Entry;
    std::string Path;
    std::vector<std::string> Lines;
    TemplateReadBack ReadBack;
};

// Reads the entry's file from the templates folder; throws naming the file
// when it cannot be read.
LoadedTemplate ReadTemplateFile(const AppContext& ctx, const CatalogueEntry& entry);

// Puts what a loaded template gives into the model: Shown flags, mode,
// template path, the picture when a plain file of that name is in the images
// folder, and for an HTML template its styles (a text template keeps them).
void ApplyLoadedTemplate(const AppContext& ctx, const LoadedTemplate& loaded, SigDesign& design);

} // namespace nimbrel
