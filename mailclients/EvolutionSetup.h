#pragma once

#include <string>
#include <string_view>

#include "mailclients/MailClientKind.h"

namespace nimbrel {

inline constexpr const char* kEvolutionSignatureUid = "nimbrel-weather";

// The key file of the signature source "Nimbrel weather".
std::string EvolutionSignatureSource(bool html);

// An identity's source file with its signature set to the source `uid`.
// Throws NoAccountError when the file has no [Mail Identity] group.
std::string SetEvolutionIdentitySignature(std::string_view source, std::string_view uid);

// Evolution through its key files: the signature source, its signature file
// (a link to the default signature) and the default mail identity GSettings
// names, else the first by UID (or every one).
MailClientKind EvolutionClient();

} // namespace nimbrel
