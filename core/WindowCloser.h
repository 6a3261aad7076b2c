#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace nimbrel {

// A top-level window of the desktop as the window system names it.
struct TopLevelWindow {
    std::uint64_t Id = 0;
    std::string Title;
    std::string ClassName;
};

// The desktop's top-level windows and a polite request to close one. Which
// windows to close is the caller's decision.
class WindowCloser {
  public:
    virtual ~WindowCloser() = default;
    virtual std::vector<TopLevelWindow> TopLevelWindows() = 0;
    // Posts the request and returns at once, without waiting for the window.
    virtual void RequestClose(const TopLevelWindow& window) = 0;
};

} // namespace nimbrel
