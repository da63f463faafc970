#pragma once

#include "core/dialect.h"

#include <string>

// Free text in frames. A data frame (payload bit 0 set) carries a code selector bit, then
// whole pieces of Huffman (selector 0) or Tessel (selector 1) code, whichever carries more
// of the text; a fast-data frame (told apart by its frame flags) uses all 72 bits for
// Tessel code. Both end their code bits with one 0 bit and fill the rest with 1 bits.
// Text is coded in capitals, and a character that the dictionary cannot carry goes as "?"
// (tessel::sendable_text), so every character of the text is carried and counted.
namespace veloxcore::protocol::varicode {

// Always 12 frame characters; *consumed counts the characters carried (0 only for an
// empty text).
std::string pack_data_message(const std::string& text, int* consumed);
std::string pack_fast_data_message(const std::string& text, int* consumed);

// Empty when the frame is of another kind or carries nothing. The dialect is that of the
// codes' decoders (huff_decode, tessel::decompress).
std::string unpack_data_message(const std::string& frame, Dialect dialect = Dialect::Protocol);
std::string unpack_fast_data_message(const std::string& frame, Dialect dialect = Dialect::Protocol);

} // namespace veloxcore::protocol::varicode
