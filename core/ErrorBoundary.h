#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/Ui.h"

namespace nimbrel {

inline constexpr std::string_view kUnknownErrorText = "Unknown error";

// The edge between an event (a control, a timer, a finished download) and
// the core work it runs. Nothing may escape into the event loop that
// delivered the event: an error goes to the error report and the program
// stays usable. unknownError is the report of a throw that carries no text.
// Answers whether the work ran to its end.
template <typename Work>
bool Guarded(Ui& ui, Work&& work, std::string_view unknownError = kUnknownErrorText) {
    try {
        std::forward<Work>(work)();
        return true;
    } catch (const std::exception& error) {
        ui.ReportError(error.what());
    } catch (...) {
        ui.ReportError(std::string(unknownError));
    }
    return false;
}

// Guarded for work that answers a value: the value, or nothing once the
// error has been reported.
template <typename Work>
std::optional<std::invoke_result_t<Work&>> GuardedValue(Ui& ui, Work&& work,
                                                        std::string_view unknownError = kUnknownErrorText) {
    std::optional<std::invoke_result_t<Work&>> result;
    Guarded(
        ui, [&] { result.emplace(work()); }, unknownError);
    return result;
}

} // namespace nimbrel
