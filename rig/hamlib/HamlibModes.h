#pragma once

#include "rig/Transceiver.h"

#include <cstdint>

// Between Hamlib's modes (single bits of a 64-bit mode set) and the program's.
// Hamlib's variants of a mode (synchronous AM, the ECSS and fax sidebands, wide
// FM) read as the plain mode; no bit, several bits or a mode without a match
// read as UNK. UNK, and a value that names no mode, is sent as USB.
Transceiver::MODE map_mode(std::uint64_t hamlib_mode);
std::uint64_t map_mode(Transceiver::MODE);
