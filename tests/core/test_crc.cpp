#include "core/crc.h"

#include <gtest/gtest.h>

#include <cstring>

using veloxcore::CRC;

namespace {

const auto* bytes(const char* text)
{
    return reinterpret_cast<const std::uint8_t*>(text);
}

TEST(CrcEngine, PublishedCheckValues)
{
    const char* check = "123456789";
    EXPECT_EQ(CRC::remainder16(bytes(check), 9, CRC::CRC_16_KERMIT(), 0), 0x2189);
    EXPECT_EQ(static_cast<std::uint32_t>(
                  ~CRC::remainder32(bytes(check), 9, CRC::CRC_32_BZIP2(), 0xFFFFFFFF)),
              0xFC891918u);
}

TEST(CrcEngine, EmptyInputReturnsStartingRegister)
{
    EXPECT_EQ(CRC::remainder16(bytes(""), 0, CRC::CRC_16_KERMIT(), 0x1234), 0x1234);
    EXPECT_EQ(CRC::remainder32(bytes(""), 0, CRC::CRC_32_BZIP2(), 0xDEADBEEF), 0xDEADBEEFu);
}

// Feeding the bytes in two calls, the second starting from the first's register, must give
// the same register as one call: callers may checksum a text in pieces.
TEST(CrcEngine, ChainsAcrossCalls)
{
    const char* text = "CQ CQ DE Q1ABC";
    const std::size_t n = std::strlen(text);
    for (std::size_t split = 0; split <= n; ++split) {
        const auto k1 = CRC::remainder16(bytes(text), split, CRC::CRC_16_KERMIT(), 0);
        EXPECT_EQ(CRC::remainder16(bytes(text) + split, n - split, CRC::CRC_16_KERMIT(), k1),
                  CRC::remainder16(bytes(text), n, CRC::CRC_16_KERMIT(), 0));
        const auto b1 = CRC::remainder32(bytes(text), split, CRC::CRC_32_BZIP2(), 0xFFFFFFFF);
        EXPECT_EQ(CRC::remainder32(bytes(text) + split, n - split, CRC::CRC_32_BZIP2(), b1),
                  CRC::remainder32(bytes(text), n, CRC::CRC_32_BZIP2(), 0xFFFFFFFF));
    }
}

// The reflect flag selects the engine branch: the same polynomial unreflected gives the
// published CRC-16/XMODEM value, reflected 32-bit gives CRC-32 (ISO-HDLC).
TEST(CrcEngine, BothBranchesOfBothWidths)
{
    const char* check = "123456789";
    const CRC::Parameters16 xmodem{0x1021, 0, 0, false, false};
    EXPECT_EQ(CRC::remainder16(bytes(check), 9, xmodem, 0), 0x31C3);
    const CRC::Parameters32 iso{0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, true, true};
    EXPECT_EQ(static_cast<std::uint32_t>(~CRC::remainder32(bytes(check), 9, iso, 0xFFFFFFFF)),
              0xCBF43926u);
}

TEST(CrcEngine, ParameterRecords)
{
    constexpr auto kermit = CRC::CRC_16_KERMIT();
    EXPECT_EQ(kermit.polynomial, 0x1021);
    EXPECT_EQ(kermit.initial, 0);
    EXPECT_EQ(kermit.final_xor, 0);
    EXPECT_TRUE(kermit.reflect_input && kermit.reflect_output);
    constexpr auto bzip2 = CRC::CRC_32_BZIP2();
    EXPECT_EQ(bzip2.polynomial, 0x04C11DB7u);
    EXPECT_EQ(bzip2.initial, 0xFFFFFFFFu);
    EXPECT_EQ(bzip2.final_xor, 0xFFFFFFFFu);
    EXPECT_FALSE(bzip2.reflect_input || bzip2.reflect_output);
}

} // namespace
