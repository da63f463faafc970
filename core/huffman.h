#pragma once

#include "core/dialect.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// Variable-length character code for the free text of data frames. A code table maps
// each codable key to its code word written as "0"/"1" text; the protocol uses the default
// table only, but any prefix-free table of the same shape works.
namespace veloxcore::protocol::varicode {

using HuffTable = std::unordered_map<std::string, std::string>;
// The number of text bytes a piece stands for, and its code bits.
using HuffPiece = std::pair<int, std::vector<bool>>;

HuffTable default_huff_table();

// Greedy, longest key first. Bytes without a code are skipped and count in no piece.
std::vector<HuffPiece> huff_encode(const HuffTable& table, const std::string& text);

// Decodes whole code words; stops at a bit path that leads nowhere and ignores an
// unfinished word at the end. A key of several bytes decodes as its first byte; in the
// codec's dialect it decodes whole, and the key "\x04" (end of text) ends the text with
// one blank. The default table has neither.
std::string huff_decode(const HuffTable& table, const std::vector<bool>& bits,
                        Dialect dialect = Dialect::Protocol);

std::unordered_set<std::string> huff_valid_chars(const HuffTable& table);

} // namespace veloxcore::protocol::varicode
