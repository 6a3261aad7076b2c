/*
 * Keeps a key in the store that maps template file names to the names shown to the user.
 * SeedCatalogue compares the templates folder with the value names already there and adds what is
 * missing, while RegisterTemplate sets a single entry. Reading goes through ReadCatalogue, which
 * DisplayNameInUse searches as well. Nothing is cached here, so each call sees the store as it is
 * at that moment.
 */
#include "core/TemplateCatalogue.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

#include "core/Data.h"
#include "core/Settings.h"
#include "platform/FolderListing.h"

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

// File name first, display name second. The lookup compares file names exactly, so they must be
// spelled as the files are.
constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kBuiltInNames{{
    {"nb_html.htm", "Default Signature"},
    {"nb_rtf.rtf", "Rich Text Format"},
    {"nb_text.txt", "Text Only"},
    {"eyes-animated.htm", "Eyes animated"},
    {"nb_centered_html.htm", "Centered Signature"},
}};

// Folds only A to Z and leaves other bytes alone, so UTF-8 sequences in a name stay intact.
std::string FoldedCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Regular, visible files sorted by name, so seeding writes its values in the
// same order on every machine. A missing or unreadable folder lists nothing.
std::vector<std::string> ListTemplateFolder(const fs::path& folder) {
    std::vector<std::string> names = VisibleRegularFiles(ListFolder(folder));
    // ReadCatalogue leaves such names out, so an entry seeded for one would never be shown.
    std::erase_if(names, [](const std::string& name) { return !IsPlainFileName(name); });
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
    const std::vector<std::string> files = ListTemplateFolder(fs::path(ctx.AppDir) / "templates");
    std::vector<std::string> known = store.ValueNames(kCatalogueKey);
    // Must be taken from the key before anything is added. Any existing value, even one for an
    // unrelated file, makes this a later seeding.
    const bool firstSeeding = known.empty();
    // Value names compare without letter case in the store.
    for (std::string& name : known)
        name = FoldedCase(name);
    // The binary search below needs the names folded first and then sorted. An entry "NB_TEXT.TXT"
    // thus covers the file "nb_text.txt".
    std::sort(known.begin(), known.end());
    std::vector<std::pair<std::string, std::string>> missing;
    for (const std::string& file : files) {
        if (std::binary_search(known.begin(), known.end(), FoldedCase(file)))
            continue;
        const std::string_view builtIn = firstSeeding ? BuiltInDisplayName(file) : std::string_view();
        // On a first seeding "nb_text.txt" is shown as "Text Only"; if its entry is added later it
        // is shown as "nb_text.txt". Files without a built-in name always get their file name.
        missing.emplace_back(file, builtIn.empty() ? file : std::string(builtIn));
    }
    // Writing the values makes the key in the same transaction.
    if (missing.empty())
        store.CreateKey(kCatalogueKey);
    else
        store.WriteStrings(kCatalogueKey, missing);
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
    // Compares byte for byte, so "Text only" does not clash with "Text Only".
    return std::any_of(entries.begin(), entries.end(),
                       [&](const CatalogueEntry& e) { return e.DisplayName == displayName; });
}

std::vector<CatalogueEntry> ReadCatalogue(Store& store) {
    std::vector<CatalogueEntry> entries;
    for (std::string& name : store.ValueNames(kCatalogueKey)) {
        if (!IsPlainFileName(name))
            continue;
        // The text must be read before the name is moved into the entry, as the name is the key
        // for reading it.
        std::string display = store.ReadString(kCatalogueKey, name);
        entries.push_back({std::move(name), std::move(display)});
    }
    return entries;
}

} // namespace nimbrel
