#include <cerrno>
#include <clocale>
#include <cstring>
#include <iostream>
#include <set>
#include <unistd.h>

#include "cli/CliApp.h"
#include "cli/CommandLine.h"
#include "platform/SystemClock.h"

// nimbrel-cli itself: the commands that only read files and the store. It
// links no Qt; every other command runs in the helper, which replaces this
// process.

namespace nimbrel {

std::unique_ptr<Clock> MakeCliClock() {
    return std::make_unique<SystemClock>();
}

namespace {

const CommandTable& QuickCommands() {
    static const CommandTable table{
        {"parse", RunParseCommand},
        {"config", RunConfigCommand},
        {"print", RunPrintCommand},
        {"templates", RunTemplatesCommand},
        {"template", RunTemplateCommand},
    };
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
    ::execv(helper.c_str(), argv);
    ::execv(installed.c_str(), argv);
    std::cerr << "Cannot run " << installed << ": " << std::strerror(errno) << '\n';
    return kExitFailure;
}

} // namespace
} // namespace nimbrel

int main(int argc, char** argv) {
    std::setlocale(LC_TIME, "");
    return nimbrel::RunCommandLine(argc, argv, nimbrel::QuickCommands(), nimbrel::RunInHelper);
}
