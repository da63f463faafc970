#pragma once

#include "core/dialect.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

// The fixed vocabulary of the message layer: Huffman characters, directed commands and
// their codes, CQ and heartbeat texts, reserved group callsigns and power references.
// Everything here is built once before first use and is read-only afterwards.
namespace veloxcore::protocol::varicode {

namespace tables {

struct DirectedCommand
{
    std::string_view text;
    std::int32_t code;
};

// Code -1 marks the heartbeat and CQ words, which never travel as directed commands.
// Where a code has several texts, the first in table order is the one sent back.
inline constexpr std::array<DirectedCommand, 38> kDirectedCommands{{
    {" HEARTBEAT", -1},
    {" HB", -1},
    {" CQ", -1},
    {" SNR?", 0},
    {"?", 0},
    {" DIT DIT", 1},
    {" HEARING?", 3},
    {" GRID?", 4},
    {">", 5},
    {" STATUS?", 6},
    {" STATUS", 7},
    {" HEARING", 8},
    {" MSG", 9},
    {" MSG TO:", 10},
    {" QUERY", 11},
    {" QUERY MSGS", 12},
    {" QUERY MSGS?", 12},
    {" QUERY CALL", 13},
    {" GRID", 15},
    {" INFO?", 16},
    {" INFO", 17},
    {" FB", 18},
    {" HW CPY?", 19},
    {" SK", 20},
    {" RR", 21},
    {" QSL?", 22},
    {" QSL", 23},
    {" CMD", 24},
    {" SNR", 25},
    {" NO", 26},
    {" YES", 27},
    {" 73", 28},
    {" NACK", 2},
    {" ACK", 14},
    {" HEARTBEAT SNR", 29},
    {" AGN?", 30},
    {"  ", 31},
    {" ", 31},
}};

struct NumberedText
{
    std::int32_t number;
    std::string_view text;
};

inline constexpr std::array<NumberedText, 8> kCqTypes{{
    {0, "CQ CQ CQ"},
    {1, "CQ DX"},
    {2, "CQ QRP"},
    {3, "CQ CONTEST"},
    {4, "CQ FIELD"},
    {5, "CQ FD"},
    {6, "CQ CQ"},
    {7, "CQ"},
}};

inline constexpr std::array<NumberedText, 8> kHeartbeatTypes{{
    {0, "HB"},
    {1, "HB"},
    {2, "HB"},
    {3, "HB"},
    {4, "HB"},
    {5, "HB"},
    {6, "HB"},
    {7, "HB"},
}};

struct HuffmanCode
{
    std::string_view character;
    std::string_view bits;
};

// Character and code word ("0"/"1" text), most frequent characters first; the code is
// prefix-free and complete. Constant data, so that tables built from it during static
// initialisation anywhere in the program never see it unbuilt.
inline constexpr std::array<HuffmanCode, 44> kHuffmanCodes{{
    {" ", "01"},       {"E", "100"},      {"T", "1101"},     {"A", "0011"},     {"O", "11111"},
    {"I", "11100"},    {"N", "10111"},    {"S", "10100"},    {"H", "00011"},    {"R", "00000"},
    {"D", "111011"},   {"L", "110011"},   {"C", "110001"},   {"U", "101101"},   {"M", "101011"},
    {"W", "001011"},   {"F", "001001"},   {"G", "000101"},   {"Y", "000011"},   {"P", "1111011"},
    {"B", "1111001"},  {".", "1110100"},  {"V", "1100101"},  {"K", "1100100"},  {"-", "1100001"},
    {"+", "1100000"},  {"?", "1011001"},  {"!", "1011000"},  {"\"", "1010101"}, {"X", "1010100"},
    {"0", "0010101"},  {"J", "0010100"},  {"1", "0010001"},  {"Q", "0010000"},  {"2", "0001001"},
    {"Z", "0001000"},  {"3", "0000101"},  {"5", "0000100"},  {"4", "11110101"}, {"9", "11110100"},
    {"8", "11110001"}, {"6", "11110000"}, {"7", "11101011"}, {"/", "11101010"},
}};

// kHuffmanCodes as a map from character to code word.
extern const std::unordered_map<std::string, std::string> kHuffman;

// Command codes that carry an SNR number with them (" SNR", " HEARTBEAT SNR").
inline constexpr std::array<std::int32_t, 2> kSnrCommandCodes{25, 29};
extern const std::unordered_set<std::int32_t> kSnrCommands;

// Commands whose messages are collected whole before they are acted on.
inline constexpr std::array<std::int32_t, 8> kBufferedCommandCodes{5, 9, 10, 11, 12, 13, 15, 24};
// The buffered commands that travel with a 16-bit checksum (all but " GRID").
inline constexpr std::array<std::int32_t, 7> kChecksummedCommandCodes{5, 9, 10, 11, 12, 13, 24};
// Commands that a station answers by itself.
inline constexpr std::array<std::int32_t, 13> kAutoreplyCommandCodes{0,  2,  3,  4,  6,  9, 10,
                                                                     11, 12, 13, 14, 16, 30};

// Reserved names of the 28-bit callsign code: the name at position p has the code
// 262177561 + p. Built on first use.
const std::unordered_map<std::string, std::uint32_t>& base_calls();

// The first command whose text equals `text` exactly.
std::optional<std::int32_t> command_code(std::string_view text);

// The text of the first command with `code` in table order; in the codec's dialect the
// first in text order (code 31 gives " " instead of "  ", code -1 " CQ").
std::optional<std::string_view> command_text(std::int32_t code,
                                             Dialect dialect = Dialect::Protocol);

// The number of the first entry of `types` whose text equals `text` exactly.
std::optional<std::int32_t> numbered_text_number(const std::array<NumberedText, 8>& types,
                                                 std::string_view text);

} // namespace tables

namespace policy {

struct PowerReference
{
    std::int32_t dbm;
    std::int32_t milliwatts;
};

// Ascending in both members.
inline constexpr std::array<PowerReference, 19> kPowerReferences{{
    {0, 1},      {3, 2},       {7, 5},       {10, 10},     {13, 20},      {17, 50},    {20, 100},
    {23, 200},   {27, 500},    {30, 1000},   {33, 2000},   {37, 5000},    {40, 10000}, {43, 20000},
    {47, 50000}, {50, 100000}, {53, 200000}, {57, 500000}, {60, 1000000},
}};

} // namespace policy

} // namespace veloxcore::protocol::varicode
