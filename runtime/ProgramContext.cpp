#include "runtime/ProgramContext.h"

#include <utility>

#include "mailclients/ThunderbirdSandboxCopy.h"

namespace nimbrel {

ProgramContext::ProgramContext(const AppPaths& paths, ShellPorts shell, std::string programFile)
    : m_paths(paths), m_store(m_paths.StoreFile), m_autostart(m_paths.AutostartFolder),
      m_ctx(Ports{m_store, shell.WallClock, shell.UserInterface, m_autostart, shell.View, shell.System}) {
    m_ctx.AppDir = m_paths.AppDir;
    m_ctx.TempFolder = m_paths.TempFolder;
    m_ctx.ProgramFile = std::move(programFile);
    // Sandboxed mail clients read their own copy of the default signature.
    m_ctx.RefreshSignatureCopies = RefreshThunderbirdSignatureCopies;
}

} // namespace nimbrel
