#pragma once

#include <string>
#include <string_view>

namespace nimbrel {

// The manual page and the bash completion of nimbrel-cli, made from the same
// list of commands (CommandHelps) and of mail clients (MailClients) that its
// --help shows, so none of them can name a command or client the others lack.

// The manual page from its template: %%COMMANDS%% and %%CLIENTS%% replaced by
// the sections' entries in roff.
std::string ManualPage(std::string_view manualTemplate);

// The bash completion script.
std::string BashCompletion();

} // namespace nimbrel
