#include <cerrno>
#include <clocale>
#include <cstring>
#include <iostream>
#include <optional>
#include <set>
#include <unistd.h>

#include "cli/CliApp.h"
#include "cli/CommandLine.h"
#include "cli/StandardOutput.h"
#include "platform/LocaleFormatClock.h"
#include "platform/SystemClock.h"

// nimbrel-cli itself: the commands that only read files and the store, and
// generate once the helper has exported the user's date and time formats. It
// links no Qt; every other command runs in the helper, which replaces this
// process.

namespace nimbrel {
namespace {

// The user's formats as the helper or the tray exported them for this
// environment, when generate runs here.
std::optional<LocaleFormats> g_exportedFormats;

std::unique_ptr<Clock> MakeQuickCommandClock() {
    if (g_exportedFormats)
        return std::make_unique<LocaleFormatClock>(*g_exportedFormats);
    return std::make_unique<SystemClock>();
}

const CommandTable& QuickCommands() {
    static const CommandTable table{
        {"parse", RunParseCommand},   {"config", RunConfigCommand},       {"print", RunPrintCommand},
        {"decode", RunDecodeCommand}, {"templates", RunTemplatesCommand}, {"template", RunTemplateCommand},
    };
    return table;
}

// generate needs the user's formats for %DATETIME%: it runs here when Qt
// has exported them for this environment, else in the helper, which exports
// them for the next run. The other commands write and show dates in the same
// formats when they are there, as the tray does.
CommandTable CommandsOf() {
    CommandTable table = QuickCommands();
    g_exportedFormats = LoadLocaleFormats(LocaleFormatsFile(), LocaleEnvironment());
    if (g_exportedFormats)
        table.emplace("generate", RunGenerateCommand);
    return table;
}

bool IsHelperCommand(const std::string& name) {
    static const std::set<std::string> names{"generate", "use", "import", "clients", "fetch", "run"};
    return names.count(name) != 0;
}

int RunInHelper(char** argv) {
    if (!IsHelperCommand(argv[1]))
        return -1;
    const std::string helper = (ExecutableFolder() / kQtHelperName).string();
    const std::string installed = (ExecutableFolder() / NIMBREL_HELPER_FROM_BINDIR / kQtHelperName).string();
    std::cout.flush();
    ::execv(helper.c_str(), argv);
    ::execv(installed.c_str(), argv);
    std::cerr << "Cannot run " << installed << ": " << std::strerror(errno) << '\n';
    return kExitFailure;
}

} // namespace
} // namespace nimbrel

int main(int argc, char** argv) {
    std::setlocale(LC_TIME, "");
    nimbrel::CheckedStandardOutput out;
    const nimbrel::CommandTable commands = nimbrel::CommandsOf();
    nimbrel::ChooseCliClock(nimbrel::MakeQuickCommandClock);
    return out.Finish(nimbrel::RunCommandLine(argc, argv, commands, nimbrel::RunInHelper));
}
