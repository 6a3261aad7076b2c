#include "core/InfoBox.h"

#include <vector>

namespace nimbrel {

namespace {

// Boxes are modal on the one thread that runs the event loop; a download
// completing under an open box must not stack a second one on top of it.
bool g_boxOpen = false;
std::vector<std::function<void()>> g_afterClose;

void RunAfterClose() {
    std::vector<std::function<void()>> due;
    due.swap(g_afterClose);
    for (const std::function<void()>& then : due)
        then();
}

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
    try {
        const OpenBoxScope scope;
        ticked = ctx.Platform.UserInterface.NoticeBox(kApplicationTitle, text);
    } catch (...) {
        RunAfterClose();
        throw;
    }
    RunAfterClose();
    if (ticked)
        store.WriteDWord(kSettingsKey, valueName, 1);
    return true;
}

void AfterInfoBoxCloses(std::function<void()> then) {
    if (!then)
        return;
    if (g_boxOpen)
        g_afterClose.push_back(std::move(then));
    else
        then();
}

} // namespace nimbrel
