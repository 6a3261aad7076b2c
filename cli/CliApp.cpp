#include "cli/CliApp.h"

#include "core/Settings.h"
#include "core/TemplateCatalogue.h"
#include "mailclients/ThunderbirdSandboxCopy.h"
#include "platform/SystemClock.h"

namespace nimbrel {
namespace {

ClockMaker g_makeClock = nullptr;

std::unique_ptr<Clock> MakeCliClock() {
    return g_makeClock ? g_makeClock() : std::make_unique<SystemClock>();
}

} // namespace

void ChooseCliClock(ClockMaker makeClock) {
    g_makeClock = makeClock;
}

CliApp::CliApp(bool assumeYes)
    : m_paths(ResolveAppPaths()), m_store(m_paths.StoreFile), m_clock(MakeCliClock()), m_ui(assumeYes),
      m_autostart(m_paths.AutostartFolder),
      m_context(Ports{m_store, *m_clock, m_ui, m_autostart, m_view, m_system}) {
    m_context.AppDir = m_paths.AppDir;
    m_context.TempFolder = m_paths.TempFolder;
    m_context.ProgramFile = (ExecutableFolder() / "nimbrel").string();
    // Sandboxed mail clients read their own copy of the default signature.
    m_context.RefreshSignatureCopies = RefreshThunderbirdSignatureCopies;
}

AppContext& StartLikeTheTray(CliApp& app) {
    AppContext& ctx = app.Context();
    LoadSettings(ctx);
    SeedCatalogue(ctx);
    return ctx;
}

} // namespace nimbrel
