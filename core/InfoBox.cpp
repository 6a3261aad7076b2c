#include "core/InfoBox.h"

namespace nimbrel {

namespace {

// Boxes are modal on the one thread that runs the event loop; a download
// completing under an open box must not stack a second one on top of it.
bool g_boxOpen = false;

class OpenBoxScope {
  public:
    OpenBoxScope() { g_boxOpen = true; }
    ~OpenBoxScope() { g_boxOpen = false; }
    OpenBoxScope(const OpenBoxScope&) = delete;
    OpenBoxScope& operator=(const OpenBoxScope&) = delete;
};

bool UserSilenced(Store& store, const std::string& valueName) {
    if (store.KindOf(kSettingsKey, valueName) != ValueKind::DWord)
        return false;
    return store.ReadDWord(kSettingsKey, valueName) != 0;
}

} // namespace

bool ShowInfoBox(AppContext& ctx, const std::string& text, const std::string& valueName) {
    Store& store = ctx.Platform.SettingsStore;
    if (g_boxOpen || UserSilenced(store, valueName))
        return false;
    bool ticked = false;
    {
        const OpenBoxScope scope;
        ticked = ctx.Platform.UserInterface.NoticeBox(kApplicationTitle, text);
    }
    if (ticked)
        store.WriteDWord(kSettingsKey, valueName, 1);
    return true;
}

} // namespace nimbrel
