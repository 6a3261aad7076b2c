#pragma once

#include <cstdint>

#include "core/AppContext.h"
#include "mailclients/MailProgramTypes.h"
#include "mailclients/OutlookExpressImport.h"

namespace nimbrel {

// Positions of MailProgBox; the position is also the stored MailProgram.
enum class MailProgram : std::int32_t { OutlookExpress = 0, Thunderbird = 1, Other = 2 };

// The user picked a mail program: the matching import runs at once with the
// dialog's current fields; "Other" (and any unknown position) imports nothing.
MailImportOutcome MailProgBoxChange(AppContext& ctx, std::int32_t position, const MailImportForm& form,
                                    const OutlookExpressPorts& outlookExpress);

} // namespace nimbrel
