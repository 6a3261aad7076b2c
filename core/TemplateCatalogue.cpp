#include "core/TemplateCatalogue.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

#include "core/AppFolders.h"
#include "core/Data.h"
#include "core/Settings.h"
#include "core/Text.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kBuiltInNames{{
    {"nb_html.htm", "Default Signature"},
    {"nb_rtf.rtf", "Rich Text Format"},
    {"nb_text.txt", "Text Only"},
    {"eyes-animated.htm", "Eyes animated"},
    {"nb_centered_html.htm", "Centered Signature"},
}};

// Regular, visible files (a link counts as what it leads to) sorted by name,
// so seeding writes its values in the same order on every machine. A missing
// or unreadable folder lists nothing.
std::vector<std::string> ListTemplateFolder(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
        std::string name = entry->path().filename().string();
        std::error_code typeError;
        if (!name.starts_with('.') && IsPlainFileName(name) && entry->is_regular_file(typeError))
            names.push_back(std::move(name));
    }
    if (ec)
        return {};
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

std::string_view BuiltInDisplayName(std::string_view fileName) {
    for (const auto& [file, display] : kBuiltInNames)
        if (file == fileName)
            return display;
    return {};
}

void SeedCatalogue(AppContext& ctx) {
    Store& store = ctx.Platform.SettingsStore;
    const std::vector<std::string> files = ListTemplateFolder(TemplatesFolder(ctx));
    // A first look without the write lock: usually nothing is missing.
    std::vector<std::string> known = store.ValueNames(kCatalogueKey);
    if (known.empty() && !files.empty()) {
        std::vector<std::pair<std::string, std::string>> named;
        for (const std::string& file : files) {
            const std::string_view builtIn = BuiltInDisplayName(file);
            named.emplace_back(file, builtIn.empty() ? file : std::string(builtIn));
        }
        // Only while the key is still empty; else a save came first and the
        // files are added below like any others.
        if (store.AddStrings(kCatalogueKey, named, true) > 0)
            return;
    }
    // Value names compare without letter case in the store.
    for (std::string& name : known)
        name = AsciiLowerCase(name);
    std::sort(known.begin(), known.end());
    std::vector<std::pair<std::string, std::string>> missing;
    for (const std::string& file : files)
        if (!std::binary_search(known.begin(), known.end(), AsciiLowerCase(file)))
            missing.emplace_back(file, file);
    // The store adds only what is still missing under its lock, so a name
    // saved since the first look stays; adding makes the key as well.
    if (missing.empty())
        store.CreateKey(kCatalogueKey);
    else
        store.AddStrings(kCatalogueKey, missing, false);
}

bool AddTemplateEntry(AppContext& ctx, std::string_view displayName, std::string_view fileName) {
    const std::pair<std::string, std::string> entry{std::string(fileName), std::string(displayName)};
    return ctx.Platform.SettingsStore.AddStrings(kCatalogueKey, std::span(&entry, 1), false) == 1;
}

void RegisterTemplate(AppContext& ctx, std::string_view displayName, std::string_view fileName) {
    Store& store = ctx.Platform.SettingsStore;
    store.CreateKey(kCatalogueKey);
    store.WriteString(kCatalogueKey, fileName, displayName);
}

bool DisplayNameInUse(AppContext& ctx, std::string_view displayName) {
    Store& store = ctx.Platform.SettingsStore;
    try {
        store.CreateKey(kCatalogueKey);
    } catch (const StoreError&) {
        return false;
    }
    const std::vector<CatalogueEntry> entries = ReadCatalogue(store);
    return std::any_of(entries.begin(), entries.end(),
                       [&](const CatalogueEntry& e) { return e.DisplayName == displayName; });
}

std::vector<CatalogueEntry> ReadCatalogue(Store& store) {
    std::vector<CatalogueEntry> entries;
    for (std::string& name : store.ValueNames(kCatalogueKey)) {
        if (!IsPlainFileName(name))
            continue;
        std::string display = store.ReadString(kCatalogueKey, name);
        entries.push_back({std::move(name), std::move(display)});
    }
    return entries;
}

} // namespace nimbrel
