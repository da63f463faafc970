#pragma once

// Turns a frame's 12 characters and 3 flag bits into the 79 tones sent on the air:
//   symbols  0..6   Costas block 0
//   symbols  7..35  parity bits (codeword positions 0..86), three per symbol
//   symbols 36..42  Costas block 1
//   symbols 43..71  message bits (codeword positions 87..173), three per symbol
//   symbols 72..78  Costas block 2
// A data symbol's tone is its three bits in plain binary, the first bit weighing 4.

#include "core/costas.h"

#include <array>
#include <cstdint>

namespace veloxcore {

inline constexpr std::size_t kFrameSymbolCount = 79;

using Tones = std::array<std::int32_t, kFrameSymbolCount>;

// Encodes exactly 12 bytes of `message` (no terminator needed); only the low 3 bits of
// `frame_flags` are sent. Throws std::runtime_error("Invalid character in message") when a
// byte is not in the frame alphabet, leaving `tones` untouched.
void legacy_encode(std::int32_t frame_flags, const protocol::CostasTable& costas,
                   const char* message, Tones& tones);

} // namespace veloxcore
