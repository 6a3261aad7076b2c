#pragma once

#include <string>
#include <vector>

namespace nimbrel {

struct ChildOutput {
    int ExitCode = -1; // -1 when the program could not start or ended by a signal
    std::string Out;
    std::string Err;
};

// Runs `argv` (argv[0] looked up on PATH) as a child process, without a shell,
// and waits for it; its standard input is /dev/null. Throws when no process
// can be made.
ChildOutput RunChild(const std::vector<std::string>& argv);

} // namespace nimbrel
