/*
 * Builds the adapters of one command around a ProgramContext, with a clock that must be chosen
 * before the CliApp is constructed.
 */
#include "cli/CliApp.h"

#include "core/Settings.h"
#include "core/TemplateCatalogue.h"
#include "platform/Paths.h"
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

// The ports hold m_ui, *m_clock, m_view and m_system, so the class must keep m_program declared
// after them.
CliApp::CliApp(bool assumeYes)
    : m_clock(MakeCliClock()), m_ui(assumeYes),
      m_program(ResolveAppPaths(), ShellPorts{m_ui, *m_clock, m_view, m_system},
                (ExecutableFolder() / "nimbrel").string()) {}

AppContext& StartLikeTheTray(CliApp& app) {
    AppContext& ctx = app.Context();
    LoadSettings(ctx);
    SeedCatalogue(ctx);
    return ctx;
}

} // namespace nimbrel
