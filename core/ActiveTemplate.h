#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/AppContext.h"

namespace nimbrel {

// One item of the tray's "Change Mail Client Default Sig" submenu. The Qt
// tray mirrors these items; a click is handed back by position.
struct SignatureMenuItem {
    std::string Caption;  // a display name, exactly as the catalogue holds it
    std::string FileName; // the template a click picks, as of the last rebuild
    int Tag = 0;          // 1-based position
    bool Checked = false;
};

using SignatureMenu = std::vector<SignatureMenuItem>;

// Starts whatever makes the requested signature: a download in the tray.
using StartSignatureFn = std::function<void()>;

// One item per display name, sorted; both the order and the merging of
// duplicates ignore letter case, the first name seen giving the caption. The
// item whose caption is the display name of the template named by Sig_File
// is checked (both comparisons exact).
void RebuildSignatureMenu(AppContext& ctx, SignatureMenu& menu);

// The click on menu[index]: makes the template shown by that caption the
// active one, moves the check mark, writes Sig_File at once and requests a
// signature through startSignature.
void TraySigClick(AppContext& ctx, SignatureMenu& menu, std::size_t index,
                  const StartSignatureFn& startSignature);

// Steps of the click shared with nimbrel-cli: Sig_File becomes the last
// template (in the store's order) whose display name is exactly displayName,
// and is written to the store either way. Returns whether one matched.
bool ChooseActiveTemplate(AppContext& ctx, std::string_view displayName);

// Sets SignatureRequested and starts the work that serves it.
void RequestSignature(AppContext& ctx, const StartSignatureFn& startSignature);

} // namespace nimbrel
