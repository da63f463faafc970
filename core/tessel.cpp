/*
 * Turns text into a bit stream of dictionary positions and back. compress replaces unsendable
 * bytes with '?', splits the text at blanks and covers each word greedily with the longest
 * entries, found by binary search over positions sorted by text. Each position becomes continuer
 * digits, a stopper digit and a blank flag bit. decompress reads nibbles, where only a stopper
 * takes the flag bit, and rebuilds each position from its digits.
 */
#include "core/tessel.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace veloxcore::protocol::tessel {
namespace {

constexpr unsigned kNibbleBits = 4;
constexpr unsigned kStoppers = 7;
constexpr unsigned kContinuers = 9;
constexpr unsigned kMaxContinuers = 7;

// The first position whose codeword has k continuers: 7 * (9^k - 1) / 8.
constexpr std::array<std::uint64_t, kMaxContinuers + 1> kFirstPosition = [] {
    std::array<std::uint64_t, kMaxContinuers + 1> first{};
    std::uint64_t power = 1;
    for (auto& value : first) {
        value = kStoppers * (power - 1) / (kContinuers - 1);
        power *= kContinuers;
    }
    return first;
}();

// The dictionary's positions sorted by entry text (unsigned bytes, a prefix before its
// extensions, equal texts by position), so that a text's entries can be found by binary
// search.
struct SortedIndex
{
    std::vector<std::uint32_t> positions;
    std::size_t longest = 0;
};

bool text_before(std::uint32_t a, std::uint32_t b)
{
    // string_view compares chars as unsigned bytes.
    const auto ta = entry_text(_Tessel_MAP[a]);
    const auto tb = entry_text(_Tessel_MAP[b]);
    // Breaking ties by position gives a strict total order and puts the lowest position first
    // among equal texts, which is the one lower_bound then finds.
    return ta < tb || (ta == tb && a < b);
}

const SortedIndex& sorted_index()
{
    static const SortedIndex index = [] {
        SortedIndex built;
        built.positions.resize(_Tessel_SIZE);
        for (std::uint32_t i = 0; i < _Tessel_SIZE; ++i) {
            built.positions[i] = i;
            built.longest = std::max(built.longest, entry_text(_Tessel_MAP[i]).size());
        }
        std::sort(built.positions.begin(), built.positions.end(), text_before);
        return built;
    }();
    return index;
}

unsigned longest_entry_at(std::string_view text, bool* found)
{
    if (found)
        *found = false;
    if (text.empty())
        return 0;
    const SortedIndex& index = sorted_index();
    // Tries prefixes from the longest any entry could match down to one byte, so the first hit is
    // the longest entry beginning the text. With no hit, or with empty text, it returns 0 and
    // found stays false; 0 is also a real position, so callers must check found.
    for (std::size_t n = std::min(index.longest, text.size()); n > 0; --n) {
        const std::string_view head = text.substr(0, n);
        const auto it = std::lower_bound(index.positions.begin(), index.positions.end(), head,
                                         [](std::uint32_t position, std::string_view key) {
                                             return entry_text(_Tessel_MAP[position]) < key;
                                         });
        if (it != index.positions.end() && entry_text(_Tessel_MAP[*it]) == head) {
            if (found)
                *found = true;
            return *it;
        }
    }
    return 0;
}

void append_bits(Codeword& bits, unsigned value, unsigned count)
{
    // Writes the low count bits of value, most significant first: value 8 with count 4 gives 1, 0,
    // 0, 0.
    for (unsigned bit = count; bit-- > 0;)
        bits.push_back((value >> bit) & 1u);
}

struct Nibble
{
    unsigned value;
    bool blank_follows;
};

// The stream's nibbles; a stopper takes the bit behind it as its blank flag.
std::vector<Nibble> read_nibbles(const std::vector<bool>& bits)
{
    std::vector<Nibble> nibbles;
    std::size_t i = 0;
    while (i + kNibbleBits <= bits.size()) {
        unsigned value = 0;
        for (unsigned b = 0; b < kNibbleBits; ++b)
            value = value << 1 | unsigned(bits[i + b]);
        i += kNibbleBits;
        if (value >= kStoppers) {
            nibbles.push_back({value, false});
        } else {
            // A stopper at the very end of the stream, with no bit behind it, reads as not
            // followed by a blank.
            nibbles.push_back({value, i < bits.size() && bits[i]});
            i += 1;
        }
    }
    return nibbles;
}

} // namespace

Codeword codeword(unsigned index, bool separate, unsigned bytesize, unsigned s, unsigned c)
{
    Codeword bits;
    if (bytesize == 0 || s == 0 || c == 0)
        return bits;

    // The continuers write index / s in bijective base c, least significant digit first.
    std::vector<unsigned> continuers;
    // With s 7 and c 9, index 17 gives q 2, which is decremented to 1, so there is one continuer,
    // 7 + 1 = 8, and then the stopper 17 % 7 = 3; decompress maps nibbles 8, 3 back to 7 + 7 * 1 +
    // 3 = 17.
    for (unsigned q = index / s; q > 0; q /= c) {
        --q;
        continuers.push_back(s + q % c);
    }

    bits.reserve((continuers.size() + 1) * bytesize + 1);
    // Continuers were pushed least significant first, so they are written in reverse, then the
    // stopper, then the blank flag that read_nibbles takes after a stopper.
    for (auto digit = continuers.rbegin(); digit != continuers.rend(); ++digit)
        append_bits(bits, *digit, bytesize);
    append_bits(bits, index % s, bytesize);
    bits.push_back(separate);
    return bits;
}

std::string sendable_text(const std::string& text)
{
    static const std::array<bool, 256> begins_entry = [] {
        std::array<bool, 256> first{};
        for (std::uint32_t i = 0; i < _Tessel_SIZE; ++i)
            first[static_cast<unsigned char>(_Tessel_MAP[i].word[0])] = true;
        return first;
    }();
    std::string sendable = text;
    for (char& c : sendable) {
        if (!begins_entry[static_cast<unsigned char>(c)])
            c = '?';
    }
    return sendable;
}

std::vector<Piece> compress(const std::string& text)
{
    static const unsigned blank = longest_entry_at(" ", nullptr);

    const std::string sendable = sendable_text(text);
    std::vector<Piece> pieces;
    std::string_view rest(sendable);
    for (;;) {
        const std::size_t blank_at = rest.find(' ');
        const bool more = blank_at != std::string_view::npos;
        std::string_view word = rest.substr(0, blank_at);

        // Two blanks in a row, or a leading blank: the blank is an entry of its own.
        if (word.empty() && more)
            pieces.emplace_back(codeword(blank, false), 1);
        while (!word.empty()) {
            // Every byte of the sendable text begins an entry, so a match is always found.
            const unsigned position = longest_entry_at(word, nullptr);
            word.remove_prefix(_Tessel_MAP[position].length);
            // Only the last piece of a word that a blank ends carries the blank, and its length
            // counts that blank. "A  B" gives A's pieces with the flag on the last, then a blank
            // entry for the second blank, then B.
            const bool separate = more && word.empty();
            pieces.emplace_back(codeword(position, separate),
                                _Tessel_MAP[position].length + (separate ? 1 : 0));
        }
        // A trailing blank is already in the previous piece's flag, so the empty remainder adds
        // nothing; an empty text yields no pieces.
        if (!more)
            break;
        rest.remove_prefix(blank_at + 1);
    }
    return pieces;
}

std::string decompress(const std::vector<bool>& bits, Dialect dialect)
{
    const std::vector<Nibble> nibbles = read_nibbles(bits);

    std::string text;
    // In the codec dialect a malformed stream keeps the text decoded so far; in the protocol
    // dialect it yields an empty string.
    const auto malformed = [&text, dialect] {
        return dialect == Dialect::Codec ? text : std::string();
    };
    std::size_t n = 0;
    while (n < nibbles.size()) {
        unsigned continuers = 0;
        std::uint64_t value = 0;
        for (; n < nibbles.size() && nibbles[n].value >= kStoppers; ++n) {
            // More than kMaxContinuers continuers, or a value past the dictionary size, can name
            // no entry; the size check also keeps value * kContinuers from overflowing.
            if (continuers == kMaxContinuers)
                return malformed();
            value = value * kContinuers + (nibbles[n].value - kStoppers);
            if (value >= _Tessel_SIZE)
                return malformed();
            ++continuers;
        }
        if (n == nibbles.size())
            return malformed();

        const Nibble& stopper = nibbles[n++];
        const std::uint64_t position =
            kFirstPosition[continuers] + kStoppers * value + stopper.value;
        // A position past the dictionary ends decoding with the text so far, in either dialect.
        if (position >= _Tessel_SIZE)
            return text;
        text += entry_text(_Tessel_MAP[position]);
        if (stopper.blank_follows)
            text += ' ';
    }
    return text;
}

unsigned lookup(const char* text, bool* found)
{
    // A null pointer reads as empty text; a string_view built from a pointer stops at the first
    // zero byte, so the string overload also stops at an embedded NUL.
    return longest_entry_at(text ? std::string_view(text) : std::string_view(), found);
}

unsigned lookup(const std::string& text, bool* found)
{
    return lookup(text.c_str(), found);
}

bool exists(const std::string& word, unsigned* index)
{
    bool found = false;
    const unsigned position = lookup(word, &found);
    if (index)
        *index = position;
    // True only when the longest entry at the start of word spans all of it; *index gets that
    // entry's position even when the result is false.
    return found && entry_text(_Tessel_MAP[position]).size() == word.size();
}

} // namespace veloxcore::protocol::tessel
