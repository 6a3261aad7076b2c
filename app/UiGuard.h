#pragma once

#include <exception>
#include <utility>

#include "core/Ui.h"

namespace nimbrel {

// Runs a handler of a window or dialog. Nothing may escape into Qt's event
// loop: an error goes to the application's error report and the window
// stays usable. Answers whether the handler ran to its end.
template <typename Handler> bool Guarded(Ui& ui, Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception& error) {
        ui.ReportError(error.what());
    } catch (...) {
        ui.ReportError("Unknown error");
    }
    return false;
}

} // namespace nimbrel
