#pragma once

#include <string>
#include <vector>

namespace nimbrel {

// One command of nimbrel-cli, as --help, the manual page and the bash
// completion show it; all three are made from this list.
struct CommandHelp {
    std::string Name;      // with its sub-command: "config set-dword"
    std::string Arguments; // "NAME N", "[--html]"; CLIENT is an id of MailClients()
    std::string Text;      // what it does
};

// Every command, in the order --help lists them.
std::vector<CommandHelp> CommandHelps();

// The text of --help.
std::string UsageText();
// The usage line of import, naming every client.
std::string ImportUsage();
// Every client's id, in table order, joined by `separator`.
std::string ClientIds(const std::string& separator);

} // namespace nimbrel
