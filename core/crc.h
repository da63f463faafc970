#pragma once

#include <cstddef>
#include <cstdint>

namespace veloxcore {

// Bit-serial CRC engine shared by the message checksums. It only runs the register over
// the bytes: the caller chooses the starting register and applies any final step itself,
// so one engine serves every parameter set of its width.
struct CRC
{
    struct Parameters16
    {
        std::uint16_t polynomial;
        std::uint16_t initial;
        std::uint16_t final_xor;
        bool reflect_input;
        bool reflect_output;
    };

    struct Parameters32
    {
        std::uint32_t polynomial;
        std::uint32_t initial;
        std::uint32_t final_xor;
        bool reflect_input;
        bool reflect_output;
    };

    // The register after feeding `count` bytes, starting from `start`. Only the polynomial
    // and the reflect-input flag of the record are used.
    static std::uint16_t remainder16(const std::uint8_t* data, std::size_t count,
                                     const Parameters16& parameters, std::uint16_t start);
    static std::uint32_t remainder32(const std::uint8_t* data, std::size_t count,
                                     const Parameters32& parameters, std::uint32_t start);

    static constexpr Parameters16 CRC_16_KERMIT() { return {0x1021, 0x0000, 0x0000, true, true}; }
    static constexpr Parameters32 CRC_32_BZIP2()
    {
        return {0x04C11DB7, 0xFFFFFFFF, 0xFFFFFFFF, false, false};
    }
};

} // namespace veloxcore
