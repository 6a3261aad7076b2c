#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "mailclients/MailClientKind.h"

namespace nimbrel {

// An account's geary.ini with use_signature=true and an empty signature in
// its [Account] group, so Geary signs with ~/.signature. Throws
// NoAccountError when the file has no [Account] group.
std::string SetGearySignature(std::string_view gearyIni);

// Geary: every account folder's geary.ini (the first by name without `all`)
// and ~/.signature as a link to the plain-text signature, made only when
// ~/.signature does not exist or already links to a default signature.
MailClientKind GearyClient();

} // namespace nimbrel
