#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "mailclients/MailClientKind.h"

namespace nimbrel {

// The muttrc text with Nimbrel's marked block setting `signature` to
// `signatureFile`: in place of an earlier block, else at the end, so it wins
// over any earlier `set signature`. The path is quoted so that neither
// quotes, `$`, backticks nor backslashes in it change what the line does.
std::string SetMuttSignature(std::string_view muttrc, std::string_view signatureFile,
                             std::string_view clientId);

// The hooks (send-hook, folder-hook, ...) in the muttrc and the files it
// sources that set `signature`, each as a warning naming its file and line:
// mutt runs them after the muttrc, so they win over Nimbrel's block.
std::vector<std::string> SignatureHooks(const std::filesystem::path& muttrc);

// mutt and NeoMutt, each with the configuration files it looks for itself.
MailClientKind MuttClient();
MailClientKind NeoMuttClient();

} // namespace nimbrel
