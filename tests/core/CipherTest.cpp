/*
 * Pins down the byte-wise cipher for stored texts with fixed keys and results worked out by hand.
 * A running key starts at the seed; its high byte is XORed into the text byte, and its low byte
 * plus the plain byte feed the next key. The tests check that a round trip restores the text and
 * that the key schedule is exactly this one.
 */
#include <gtest/gtest.h>

#include "core/Cipher.h"

namespace nimbrel {
namespace {

constexpr CipherKey kKey{40503, 12289, 47231};

TEST(Cipher, EmptyTextStaysEmptyBothWays) {
    EXPECT_EQ(EncipherValue("", kKey), "");
    EXPECT_EQ(DecipherValue("", kKey), "");
}

TEST(Cipher, RoundTripKeepsLengthForEveryByteValue) {
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    for (const std::string& plain : {std::string("p"), std::string("proxy secret"), all}) {
        const std::string stored = EncipherValue(plain, kKey);
        EXPECT_EQ(stored.size(), plain.size());
        // The high byte of this seed is 0xB8, so the first byte changes whatever the text is.
        EXPECT_NE(stored, plain);
        EXPECT_EQ(DecipherValue(stored, kKey), plain);
    }
}

TEST(Cipher, FirstByteDependsOnlyOnSeedHighByte) {
    const CipherKey other{1, 2, kKey.Seed};
    const unsigned char expected = static_cast<unsigned char>('A' ^ (kKey.Seed >> 8));
    EXPECT_EQ(static_cast<unsigned char>(EncipherValue("A", kKey)[0]), expected);
    EXPECT_EQ(static_cast<unsigned char>(EncipherValue("Axyz", other)[0]), expected);
}

TEST(Cipher, RunningKeyUsesOnlyLowByteAndEightBitSum) {
    // Worked by hand: k0 = 0x0102; byte 'a' (0x61) -> 0x61 ^ 0x01 = 0x60;
    // k1 = ((0x61 + 0x02) & 0xFF) * 3 + 5 = 0x63 * 3 + 5 = 0x012E; 'b' ^ 0x01 = 0x63.
    const CipherKey key{3, 5, 0x0102};
    EXPECT_EQ(EncipherValue("ab", key), std::string("\x60\x63", 2));
    // The sum wraps at 8 bits before the multiplication: 0xFF + 0x02 -> 0x01.
    const std::string wrapped = EncipherValue(std::string("\xFF\x00", 2), key);
    // Without the wrap the next key would be 0x101 * 3 + 5 = 0x0308 and this byte 0x03 instead of
    // 0x00.
    EXPECT_EQ(static_cast<unsigned char>(wrapped[1]), 0x00 ^ ((0x01 * 3 + 5) >> 8));
}

TEST(Cipher, SharedPrefixGivesSharedPrefix) {
    const std::string a = EncipherValue("password1", kKey);
    const std::string b = EncipherValue("passwordX", kKey);
    EXPECT_EQ(a.substr(0, 8), b.substr(0, 8));
    // Both ninth bytes meet the same running key, so the differing plain bytes must give differing
    // results.
    EXPECT_NE(a[8], b[8]);
}

TEST(Cipher, DecipheringTwiceEncipheredGivesOnceEnciphered) {
    const std::string once = EncipherValue("hunter2", kKey);
    const std::string twice = EncipherValue(once, kKey);
    EXPECT_EQ(DecipherValue(twice, kKey), once);
    EXPECT_NE(DecipherValue(twice, kKey), "hunter2");
}

} // namespace
} // namespace nimbrel
