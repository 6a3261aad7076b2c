#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nimbrel {

struct CipherKey {
    std::uint16_t Multiplier;
    std::uint16_t Addend;
    std::uint16_t Seed;
};

// Built-in key of every Nimbrel installation; stored passwords depend on it,
// so these numbers never change. A setting may override them (see Settings).
inline constexpr CipherKey kDefaultCipherKey{40503, 12289, 47231};

// Length-keeping byte cipher that keeps the proxy password from standing
// readable in the store. The running key is fed with the plain byte in both
// directions, so DecipherValue(EncipherValue(t)) == t.
std::string EncipherValue(std::string_view plain, CipherKey key);
std::string DecipherValue(std::string_view stored, CipherKey key);

} // namespace nimbrel
