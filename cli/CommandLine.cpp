/*
 * Turns argv into a call of one command and the result into an exit code; --help and --version are
 * answered before the table is searched.
 */
#include "cli/CommandLine.h"

#include "cli/CommandHelp.h"

#include "core/Data.h"

#include <exception>
#include <iostream>

namespace nimbrel {

int UsageError(const std::string& message) {
    std::cerr << message << '\n';
    return kExitUsage;
}

int RunCommandLine(int argc, char** argv, const CommandTable& table, int (*elsewhere)(char** argv)) {
    if (argc < 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
        (argc < 2 ? std::cerr : std::cout) << UsageText();
        return argc < 2 ? kExitUsage : kExitOk;
    }
    if (std::string(argv[1]) == "--version") {
        std::cout << "nimbrel-cli (" << kProductTitle << ")\n";
        return kExitOk;
    }
    const auto command = table.find(argv[1]);
    if (command == table.end()) {
        // Zero counts as handled, since it is a successful exit code; a negative answer leads to
        // the usage error.
        const int handled = elsewhere ? elsewhere(argv) : -1;
        return handled >= 0 ? handled
                            : UsageError(std::string("Unknown command: ") + argv[1] + "\n" + UsageText());
    }
    // The call to elsewhere is outside this try, so its exceptions reach the caller.
    try {
        return command->second(Args(argv + 2, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return kExitFailure;
    }
}

} // namespace nimbrel
