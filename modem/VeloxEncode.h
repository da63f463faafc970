#pragma once

#include <array>

inline constexpr int VELOX_SYMBOL_COUNT = 79;

// The tones of the frame being sent: written on the GUI thread, read by the
// modulator on the audio thread while it sends. Every entry is accessed
// atomically (VELOX::storeTone, VELOX::loadTone), so a frame written during a
// transmission changes the tones from the next symbol on without a data race.
extern "C" {
extern int itone[VELOX_SYMBOL_COUNT];
}

namespace VELOX {

using CostasBlocks = std::array<std::array<int, 7>, 3>;

// Turns one frame (12 characters of the frame alphabet, 3 frame-type bits) into
// its 79 tones. Throws std::runtime_error("Invalid character in message") before
// writing anything when a character is outside the alphabet.
void encode(int type, const CostasBlocks& costas, const char* message, int* tones);

void storeTone(int* tones, int index, int tone);
int loadTone(const int* tones, int index);

} // namespace VELOX
