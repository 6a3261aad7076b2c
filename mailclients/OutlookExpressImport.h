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

// Whether the store names a default Outlook Express identity, the one
// ImportToOutlookExpress sets up. Nothing on Linux creates one: only a store
// carried over from an earlier installation holds it.
bool HoldsOutlookExpressIdentity(Store& store);

// Asks every window whose title or class name contains the search text, in
// any letter case, to close; returns without waiting for any of them.
void CloseOutlookExpressWindows(WindowCloser& windows);

// Points the default signature of the default Outlook Express identity in the
// store at the default signature file in form.SigFolder, after asking
// Outlook Express to close and waiting one second (without `ports`, where
// there are no windows to ask, neither). Imported when the signature's
// values were written (the dialog then sets MailClientConfigured); NotFound
// when there is no default identity, with nothing written and nothing for
// the dialog to show. Throws on a store error: the caller's error report
// shows it; values written before it stay.
SetupResult ImportToOutlookExpress(AppContext& ctx, const MailImportForm& form,
                                   const OutlookExpressPorts* ports);

} // namespace nimbrel
