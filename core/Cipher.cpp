/*
 * XORs each byte with the high byte of a 16-bit running key, which starts at Seed and moves on
 * after every byte.
 */
#include "core/Cipher.h"

namespace nimbrel {
namespace {

std::uint16_t NextKey(std::uint16_t k, unsigned char plain, CipherKey key) {
    // Only the key's low byte enters the sum. With k 0x1234, plain 0x41, multiplier 3 and addend
    // 5, the sum is 0x75 and the next key 0x164.
    const unsigned sum = (plain + (k & 0xFFu)) & 0xFFu;
    return static_cast<std::uint16_t>((sum * key.Multiplier + key.Addend) & 0xFFFFu);
}

unsigned char HighByte(std::uint16_t k) {
    return static_cast<unsigned char>(k >> 8);
}

} // namespace

std::string EncipherValue(std::string_view plain, CipherKey key) {
    std::string out(plain.size(), '\0');
    std::uint16_t k = key.Seed;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        const auto p = static_cast<unsigned char>(plain[i]);
        out[i] = static_cast<char>(p ^ HighByte(k));
        k = NextKey(k, p, key);
    }
    return out;
}

std::string DecipherValue(std::string_view stored, CipherKey key) {
    std::string out(stored.size(), '\0');
    std::uint16_t k = key.Seed;
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const auto p = static_cast<unsigned char>(static_cast<unsigned char>(stored[i]) ^ HighByte(k));
        out[i] = static_cast<char>(p);
        k = NextKey(k, p, key);
    }
    return out;
}

} // namespace nimbrel
