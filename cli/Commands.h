/*
 * Declares the commands' entry points, all of one signature so that a CommandTable can hold them,
 * and the exit codes. RunCommandLine() passes the words from argv[2] on, so a sub-command arrives
 * as args[0].
 */
#pragma once

#include <string>
#include <vector>

namespace nimbrel {

using Args = std::vector<std::string>;

// Exit codes of nimbrel-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

int RunParseCommand(const Args& args);
int RunDecodeCommand(const Args& args);
int RunConfigCommand(const Args& args);
int RunGenerateCommand(const Args& args);
int RunPrintCommand(const Args& args);
int RunImportCommand(const Args& args);
int RunClientsCommand(const Args& args);
int RunFetchCommand(const Args& args);
int RunRunCommand(const Args& args);
int RunTemplatesCommand(const Args& args);
int RunUseCommand(const Args& args);
int RunTemplateCommand(const Args& args);

int UsageError(const std::string& message);

} // namespace nimbrel
