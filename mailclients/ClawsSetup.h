#pragma once

#include <string>
#include <string_view>

#include "mailclients/MailClientKind.h"

namespace nimbrel {

// accountrc with the default account (is_default=1, else the first), or
// every account with `all`, signing from the file `signatureFile`:
// signature_type=0 (a file), signature_path, auto_signature=1. Throws
// NoAccountError when there is no "[Account: N]" section.
std::string SetClawsSignature(std::string_view accountrc, std::string_view signatureFile, bool all);

MailClientKind ClawsClient();

} // namespace nimbrel
