#include "core/ActiveTemplate.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "core/Data.h"
#include "core/TemplateCatalogue.h"
#include "core/Text.h"

namespace nimbrel {
namespace {

// The last template showing exactly this name, as a click would pick it.
std::string LastFileNamed(const std::vector<CatalogueEntry>& entries, std::string_view displayName) {
    std::string file;
    for (const CatalogueEntry& e : entries)
        if (e.DisplayName == displayName)
            file = e.FileName;
    return file;
}

} // namespace

void RebuildSignatureMenu(AppContext& ctx, SignatureMenu& menu) {
    menu.clear();
    Store& store = ctx.Platform.SettingsStore;
    store.CreateKey(kCatalogueKey);
    const std::vector<CatalogueEntry> entries = ReadCatalogue(store);

    std::vector<std::string> captions;
    std::optional<std::string> current;
    for (const CatalogueEntry& e : entries) {
        const bool seen = std::any_of(captions.begin(), captions.end(), [&](const std::string& c) {
            return SameTextIgnoringCase(c, e.DisplayName);
        });
        if (!seen)
            captions.push_back(e.DisplayName);
        if (e.FileName == ctx.AppSettings.Sig_File)
            current = e.DisplayName;
    }
    std::stable_sort(captions.begin(), captions.end(), LessIgnoringCase);

    for (const std::string& caption : captions) {
        menu.push_back({caption, LastFileNamed(entries, caption), static_cast<int>(menu.size()) + 1,
                        current.has_value() && caption == *current});
    }
}

bool ChooseActiveTemplate(AppContext& ctx, std::string_view displayName) {
    Store& store = ctx.Platform.SettingsStore;
    store.CreateKey(kCatalogueKey);
    const std::string file = LastFileNamed(ReadCatalogue(store), displayName);
    if (!file.empty())
        ctx.AppSettings.Sig_File = file;
    store.CreateKey(kSettingsKey);
    store.WriteString(kSettingsKey, "Sig_File", ctx.AppSettings.Sig_File);
    return !file.empty();
}

void RequestSignature(AppContext& ctx, const StartSignatureFn& startSignature) {
    ctx.Requests.SignatureRequested = true;
    if (startSignature)
        startSignature();
}

// The caption is compared as it stands, not stripped of "&": this model never
// inserts accelerator markers (the Qt tray escapes "&" when it mirrors the
// items), and stripping would leave every display name holding an "&"
// checked in the menu but never chosen.
void TraySigClick(AppContext& ctx, SignatureMenu& menu, std::size_t index,
                  const StartSignatureFn& startSignature) {
    if (index >= menu.size())
        throw std::out_of_range("no signature menu item at position " + std::to_string(index + 1));
    ChooseActiveTemplate(ctx, menu[index].Caption);
    for (SignatureMenuItem& item : menu)
        item.Checked = false;
    menu[index].Checked = true;
    RequestSignature(ctx, startSignature);
}

} // namespace nimbrel
