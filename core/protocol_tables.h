#pragma once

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

// Character to code word ("0"/"1" text); prefix-free and complete.
extern const std::unordered_map<std::string, std::string> kHuffman;

// Command codes that carry an SNR number with them (" SNR", " HEARTBEAT SNR").
extern const std::unordered_set<std::int32_t> kSnrCommands;

// Reserved names of the 28-bit callsign code: the name at position p has the code
// 262177561 + p. Built on first use.
const std::unordered_map<std::string, std::uint32_t>& base_calls();

// The first command whose text equals `text` exactly.
std::optional<std::int32_t> command_code(std::string_view text);

// The text of the first command with `code`.
std::optional<std::string_view> command_text(std::int32_t code);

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
