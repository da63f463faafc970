#pragma once

#include "core/frame_bits.h"

namespace veloxcore {

// Whether 87 message bits that pass the CRC unpack as one of the frame layouts:
// a fast-data frame by its flag, else a data, heartbeat, compound or directed frame.
bool frame_is_valid(const decoder::MessageBits& bits);

// The frame flags carried in message bits 72..74.
inline int frame_type(const decoder::MessageBits& bits)
{
    return 4 * (bits[72] != 0) + 2 * (bits[73] != 0) + (bits[74] != 0);
}

} // namespace veloxcore
