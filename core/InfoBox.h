#pragma once

#include <functional>
#include <string>

#include "core/AppContext.h"

namespace nimbrel {

inline constexpr const char* kApplicationTitle = "Nimbrel";

// The information box with "Don't show me this message again": skipped when
// the settings key holds a DWORD valueName other than 0; when the user
// closes it with OK and the check box ticked, 1 is stored there. While one
// box is open a second one is not shown. Answers whether it was shown.
bool ShowInfoBox(AppContext& ctx, const std::string& text, const std::string& valueName);

// Runs `then` at once when no information box is open, else right after the
// open one is closed: a box that should follow "New Sig Created!" waits for
// it instead of opening on top of it.
void AfterInfoBoxCloses(std::function<void()> then);

} // namespace nimbrel
