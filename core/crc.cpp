/*
 * Runs a bit-serial CRC register over bytes, with one template serving both the 16- and 32-bit
 * widths. With reflected input, each byte enters at the bottom and the register shifts right
 * against the bit-reversed polynomial. Otherwise each byte enters at the top and the register
 * shifts left against the polynomial as given. The initial value, final XOR and output reflection
 * of the parameter record are never touched here.
 */
#include "core/crc.h"

#include <climits>

namespace veloxcore {
namespace {

// Mirrors every bit of the register width; for example, the 16-bit 0x1021 becomes 0x8408.
template <typename Register> Register reversed(Register value)
{
    Register result = 0;
    for (std::size_t bit = 0; bit < sizeof(Register) * CHAR_BIT; ++bit) {
        result = static_cast<Register>((result << 1) | (value & 1u));
        value = static_cast<Register>(value >> 1);
    }
    return result;
}

template <typename Register>
Register remainder(const std::uint8_t* data, std::size_t count, Register polynomial,
                   bool reflect_input, Register reg)
{
    constexpr int width = sizeof(Register) * CHAR_BIT;
    constexpr Register top_bit = Register(1) << (width - 1);
    if (reflect_input) {
        const Register poly = reversed(polynomial);
        for (std::size_t i = 0; i < count; ++i) {
            // The byte is XORed into the low eight bits and leaves least significant bit first.
            reg = static_cast<Register>(reg ^ data[i]);
            for (int step = 0; step < 8; ++step)
                reg = static_cast<Register>((reg & 1u) ? (reg >> 1) ^ poly : reg >> 1);
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            // The byte is aligned with the register's top byte (shifted by 24 for 32 bits) and
            // leaves most significant bit first.
            reg = static_cast<Register>(reg ^ (Register(data[i]) << (width - 8)));
            for (int step = 0; step < 8; ++step)
                reg = static_cast<Register>((reg & top_bit) ? (reg << 1) ^ polynomial : reg << 1);
        }
    }
    return reg;
}

} // namespace

std::uint16_t CRC::remainder16(const std::uint8_t* data, std::size_t count,
                               const Parameters16& parameters, std::uint16_t start)
{
    return remainder<std::uint16_t>(data, count, parameters.polynomial, parameters.reflect_input,
                                    start);
}

std::uint32_t CRC::remainder32(const std::uint8_t* data, std::size_t count,
                               const Parameters32& parameters, std::uint32_t start)
{
    return remainder<std::uint32_t>(data, count, parameters.polynomial, parameters.reflect_input,
                                    start);
}

} // namespace veloxcore
