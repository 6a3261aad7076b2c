#pragma once

#include <string>
#include <string_view>

#include "mailclients/MailClientKind.h"

namespace nimbrel {

// The text as KConfig reads it back unchanged: backslash, line breaks, tab
// and outer blanks escaped. A '$' stays literal, as the entry carries no
// "[$e]" flag.
std::string EscapeForKConfig(std::string_view text);

// emailidentities with the default identity ([General] "Default Identity"
// naming its uoid, else the first), or every identity with `all`, signing
// from the file `signatureFile`. Throws NoAccountError when there is none.
std::string SetKMailSignature(std::string_view identities, std::string_view signatureFile, bool all);

MailClientKind KMailClient();

} // namespace nimbrel
