#pragma once

#include <string>
#include <string_view>

#include "mailclients/MailClientKind.h"

namespace nimbrel {

// accounts.conf with `signature-file` of the first account (aerc's default,
// the first tab), or of every account with `all`, set to `signatureFile`.
// A path holding the comment characters '#' or ';' or outer blanks is quoted
// so aerc reads it whole. Throws NoAccountError when there is no account.
std::string SetAercSignature(std::string_view accountsConf, std::string_view signatureFile, bool all);

MailClientKind AercClient();

} // namespace nimbrel
