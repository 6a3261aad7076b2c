#include "mailclients/OutlookExpressImport.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "core/Text.h"

namespace nimbrel {
namespace {

constexpr const char* kIdentitiesKey = "Identities";
constexpr const char* kVersionKeyTail = "\\Software\\Microsoft\\Outlook Express\\5.0";
constexpr const char* kNewSlotName = "00000000";
constexpr std::int32_t kSignatureTypeFile = 2;
constexpr std::int32_t kSignatureFlags = 3;

// Lowers only text, so lowerNeedle must already be in lower case, as kOutlookExpressWindowText is.
bool ContainsIgnoringCase(std::string_view text, std::string_view lowerNeedle) {
    return Contains(AsciiLowerCase(text), lowerNeedle);
}

// A missing value reads as empty; a value of another kind raises.
std::string ReadTextOrEmpty(Store& store, const std::string& key, std::string_view name) {
    return store.KindOf(key, name) ? store.ReadString(key, name) : std::string();
}

std::string DefaultIdentity(Store& store) {
    if (!store.KeyExists(kIdentitiesKey))
        return {};
    return ReadTextOrEmpty(store, kIdentitiesKey, "Default User ID");
}

// The identity's default signature slot, named "00000000" when it has none.
std::string DefaultSlot(Store& store, const std::string& signaturesKey) {
    store.CreateKey(signaturesKey);
    std::string slot = ReadTextOrEmpty(store, signaturesKey, "Default Signature");
    // Storing the new name makes it the default, so a second import finds the same slot and
    // overwrites it instead of adding one.
    if (slot.empty()) {
        slot = kNewSlotName;
        store.WriteString(signaturesKey, "Default Signature", slot);
    }
    return slot;
}

void WriteSignature(Store& store, const std::string& slotKey, const MailImportForm& form) {
    store.CreateKey(slotKey);
    store.WriteString(slotKey, "name", kProductTitle);
    // The folder text as typed: the dialog's hint asks for a trailing separator.
    store.WriteString(slotKey, "file", form.SigFolder + DefaultSignatureFile(form));
    store.WriteDWord(slotKey, "type", kSignatureTypeFile);
}

SetupResult WriteIdentity(AppContext& ctx, const MailImportForm& form) {
    Store& store = ctx.Platform.SettingsStore;
    const std::string id = DefaultIdentity(store);
    if (id.empty())
        return {MailImportOutcome::NotFound,
                "Nothing imported: the settings store holds no default Outlook Express identity (Identities, "
                "\"Default User ID\").",
                ResultShown::Nothing};
    const std::string versionKey = std::string(kIdentitiesKey) + "\\" + id + kVersionKeyTail;
    const std::string signaturesKey = versionKey + "\\signatures";
    const std::string slot = DefaultSlot(store, signaturesKey);
    WriteSignature(store, signaturesKey + "\\" + slot, form);
    store.CreateKey(versionKey);
    store.WriteDWord(versionKey, "Signature Flags", kSignatureFlags);
    return {MailImportOutcome::Imported, "Signature imported to Outlook Express.."};
}

} // namespace

bool HoldsOutlookExpressIdentity(Store& store) {
    return store.KeyExists(kIdentitiesKey) &&
           store.KindOf(kIdentitiesKey, "Default User ID") == ValueKind::String &&
           !store.ReadString(kIdentitiesKey, "Default User ID").empty();
}

void CloseOutlookExpressWindows(WindowCloser& windows) {
    for (const TopLevelWindow& window : windows.TopLevelWindows()) {
        if (ContainsIgnoringCase(window.Title, kOutlookExpressWindowText) ||
            ContainsIgnoringCase(window.ClassName, kOutlookExpressWindowText))
            windows.RequestClose(window);
    }
}

SetupResult ImportToOutlookExpress(AppContext& ctx, const MailImportForm& form,
                                   const OutlookExpressPorts* ports) {
    if (ports) {
        CloseOutlookExpressWindows(ports->Windows);
        ports->DelayWithMessages(std::chrono::milliseconds(1000));
    }
    return WriteIdentity(ctx, form);
}

} // namespace nimbrel
