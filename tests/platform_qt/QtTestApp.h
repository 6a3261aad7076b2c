#pragma once

#include <chrono>
#include <functional>

namespace nimbrel::test {

// The one QCoreApplication of a test program, made on first use.
void EnsureQtApp();

// Runs the event loop until the condition holds or the time is up; answers
// the condition.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// Runs the event loop for a while.
void RunEventsFor(std::chrono::milliseconds duration);

} // namespace nimbrel::test
