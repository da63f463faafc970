#pragma once

// The Costas synchronisation arrays: three blocks of seven tones sent at symbols 0, 36 and 72
// of every frame. Each block is a permutation of the tones 0 to 6.

#include <array>
#include <cstdint>

namespace veloxcore::protocol {

inline constexpr std::size_t kCostasBlocks = 3;
inline constexpr std::size_t kCostasLength = 7;

using CostasTable = std::array<std::array<std::int32_t, kCostasLength>, kCostasBlocks>;

// ORIGINAL serves the Normal submode, MODIFIED all the others.
enum class CostasType { ORIGINAL = 0, MODIFIED = 1 };

// The table of that type, valid for the life of the process; throws std::out_of_range for a
// value that names no table.
const CostasTable& costas(CostasType type);

} // namespace veloxcore::protocol
