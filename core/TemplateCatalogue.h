#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/AppContext.h"

namespace nimbrel {

// One catalogue value: a template's file name in AppDir/templates and the
// name the user sees for it.
struct CatalogueEntry {
    std::string FileName;
    std::string DisplayName;
};

// Adds a value for every template file that has none. Only the first seeding
// of an empty key gives the shipped templates their built-in display names;
// later ones use the file name. The values are added in one write that
// looks again under the store's lock, so a name recorded by a save in
// another process meanwhile is never replaced. Nothing is ever removed. A
// refused write is rethrown to the caller.
void SeedCatalogue(AppContext& ctx);

// Creates or replaces the value fileName with displayName; a refused write
// is rethrown to the caller.
void RegisterTemplate(AppContext& ctx, std::string_view displayName, std::string_view fileName);

// Records displayName for fileName only when fileName has no value yet;
// answers whether it did. A refused write is rethrown to the caller.
bool AddTemplateEntry(AppContext& ctx, std::string_view displayName, std::string_view fileName);

// Whether some template already shows exactly this name (letter case counts).
// False when the store cannot open the catalogue.
bool DisplayNameInUse(AppContext& ctx, std::string_view displayName);

// The catalogue in the store's order. A value whose name is not a plain file
// name is left out: a damaged entry must never lead to a file elsewhere.
std::vector<CatalogueEntry> ReadCatalogue(Store& store);

// The shipped display name of a file name (exact match), or empty.
std::string_view BuiltInDisplayName(std::string_view fileName);

} // namespace nimbrel
