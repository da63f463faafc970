#pragma once

// The Tessel dictionary: 262,144 entries whose positions are the codeword numbers of
// the dictionary text code. Every station must hold the same list in the same order.
// The table is generated at build time from core/data/tessel_dictionary.txt.

#include <cstdint>
#include <string_view>

namespace veloxcore::protocol::tessel {

struct Entry
{
    const char* word;    // NUL-terminated
    std::int32_t length; // leading bytes of word that form the entry
    std::uint32_t index; // the entry's position in _Tessel_MAP
};

inline constexpr std::uint32_t _Tessel_SIZE = 262144;

// The dictionary in codeword order. Texts are 1 to 26 bytes: capitals, digits and
// punctuation, plus one-byte entries for the line feed, 0x1A and the Latin-1 capitals
// and inverted marks; no two entries share a text.
extern const Entry _Tessel_MAP[_Tessel_SIZE];

// The bytes that an entry stands for.
inline std::string_view entry_text(const Entry& entry)
{
    return {entry.word, static_cast<std::size_t>(entry.length)};
}

} // namespace veloxcore::protocol::tessel
