#include "cli/CliApp.h"

#include <filesystem>
#include <stdexcept>

#include "core/Settings.h"
#include "core/TemplateCatalogue.h"

namespace nimbrel {

CliApp::CliApp(bool assumeYes)
    : m_paths(ResolveAppPaths()), m_store(m_paths.StoreFile), m_clock(MakeCliClock()), m_ui(assumeYes),
      m_autostart(m_paths.AutostartFolder), m_context(Ports{m_store, *m_clock, m_ui, m_autostart, m_view}) {
    m_context.AppDir = m_paths.AppDir;
    m_context.TempFolder = m_paths.TempFolder;
    m_context.ProgramFile = (ExecutableFolder() / "nimbrel").string();
}

AppContext& StartLikeTheTray(CliApp& app) {
    AppContext& ctx = app.Context();
    LoadSettings(ctx);
    SeedCatalogue(ctx);
    return ctx;
}

void CreateSigsFolder(const AppContext& ctx) {
    const std::string folder = ctx.AppDir + "sigs";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder, ec))
        throw std::runtime_error("Cannot create " + folder);
}

} // namespace nimbrel
