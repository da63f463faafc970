/*
 * Encodes a frame into a tone table. The Costas blocks are copied into the core's table type and
 * the core fills its own tone array. Only then are the 79 tones stored entry by entry with relaxed
 * atomic writes.
 */
#include "modem/VeloxEncode.h"

#include "core/tone_encoder.h"

#include <atomic>

extern "C" {
int itone[VELOX_SYMBOL_COUNT] = {};
}

namespace VELOX {

void storeTone(int* tones, int index, int tone)
{
    std::atomic_ref<int>(tones[index]).store(tone, std::memory_order_relaxed);
}

int loadTone(const int* tones, int index)
{
    return std::atomic_ref<int>(const_cast<int&>(tones[index])).load(std::memory_order_relaxed);
}

void encode(int type, const CostasBlocks& costas, const char* message, int* tones)
{
    veloxcore::protocol::CostasTable table;
    for (std::size_t block = 0; block < table.size(); ++block)
        std::copy(costas[block].begin(), costas[block].end(), table[block].begin());
    veloxcore::Tones encoded;
    // Only the low three bits of type reach the core.
    veloxcore::legacy_encode(type & 7, table, message, encoded);
    for (int i = 0; i < VELOX_SYMBOL_COUNT; ++i)
        storeTone(tones, i, encoded[i]);
}

} // namespace VELOX
