#include "signature/CookiePicker.h"

#include <chrono>
#include <random>

#include "platform/TextFile.h"

namespace nimbrel {

namespace {

// Seeded once per thread from the system's entropy and the clock: a clock
// seed alone repeats the same cookie for every pick within one tick.
std::mt19937& CookieRandom() {
    thread_local std::mt19937 engine = [] {
        std::random_device device;
        const auto now =
            static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        std::seed_seq seed{device(), device(), static_cast<std::uint32_t>(now),
                           static_cast<std::uint32_t>(now >> 32)};
        return std::mt19937(seed);
    }();
    return engine;
}

} // namespace

std::string PickCookie(const std::filesystem::path& file) {
    const std::vector<std::string> lines = ReadRegularTextLines(file, kMaxProgramFileBytes);
    if (lines.empty())
        return {};
    std::uniform_int_distribution<std::size_t> pick(0, lines.size() - 1);
    return lines[pick(CookieRandom())];
}

} // namespace nimbrel
