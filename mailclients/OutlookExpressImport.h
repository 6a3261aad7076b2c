#pragma once

#include <chrono>
#include <functional>

#include "core/AppContext.h"
#include "core/WindowCloser.h"
#include "mailclients/MailProgramTypes.h"

namespace nimbrel {

inline constexpr const char* kOutlookExpressWindowText = "outlook express browser class";

// Waits while the program stays responsive: the tray runs its event loop,
// nimbrel-cli may simply sleep, tests record the wait.
using DelayWithMessagesFn = std::function<void(std::chrono::milliseconds)>;

struct OutlookExpressPorts {
    WindowCloser& Windows;
    DelayWithMessagesFn DelayWithMessages;
};

// Asks every window whose title or class name contains the search text, in
// any letter case, to close; returns without waiting for any of them.
void CloseOutlookExpressWindows(WindowCloser& windows);

// Points the default signature of the default Outlook Express identity in the
// store at the default signature file in form.SigFolder, after asking
// Outlook Express to close and waiting one second. Imported when the
// signature's values were written (the dialog then sets MailClientConfigured);
// NotFound when there is no default identity, with nothing written and
// nothing shown. A store error goes to the error report (Failed); values
// written before it stay.
MailImportOutcome ImportToOutlookExpress(AppContext& ctx, const MailImportForm& form,
                                         const OutlookExpressPorts& ports);

} // namespace nimbrel
