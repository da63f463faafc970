#pragma once

// The Costas synchronisation arrays: three blocks of seven tones sent at symbols 0, 36 and 72
// of every frame. Each block is a permutation of the tones 0 to 6.

#include <array>
#include <cstdint>

namespace veloxcore::protocol {

inline constexpr std::size_t kCostasBlocks = 3;
inline constexpr std::size_t kCostasLength = 7;

using CostasTable = std::array<std::array<std::int32_t, kCostasLength>, kCostasBlocks>;

// The frame symbol at which each block starts.
inline constexpr int kCostasBlockDistance = 36;
inline constexpr std::array<int, kCostasBlocks> kCostasStart = {0, kCostasBlockDistance,
                                                                2 * kCostasBlockDistance};

// The frame symbol of data symbol k (0 to 57): 29 between the first two blocks, 29 after.
constexpr int data_symbol(int k)
{
    return k < 29 ? 7 + k : 14 + k;
}

// ORIGINAL serves the Normal submode, MODIFIED all the others.
enum class CostasType { ORIGINAL = 0, MODIFIED = 1 };

// The table of that type, valid for the life of the process; throws std::out_of_range for a
// value that names no table.
const CostasTable& costas(CostasType type);

} // namespace veloxcore::protocol
