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
            nibbles.push_back({value, i < bits.size() && bits[i]});
            i += 1;
        }
    }
    return nibbles;
}

} // namespace

Codeword codeword(unsigned index, bool separate, unsigned, unsigned, unsigned)
{
    // The continuers write index / 7 in bijective base 9, least significant digit first.
    std::vector<unsigned> continuers;
    for (unsigned q = index / kStoppers; q > 0; q /= kContinuers) {
        --q;
        continuers.push_back(kStoppers + q % kContinuers);
    }

    Codeword bits;
    bits.reserve(continuers.size() * kNibbleBits + kNibbleBits + 1);
    for (auto digit = continuers.rbegin(); digit != continuers.rend(); ++digit)
        append_bits(bits, *digit, kNibbleBits);
    append_bits(bits, index % kStoppers, kNibbleBits);
    bits.push_back(separate);
    return bits;
}

std::vector<Piece> compress(const std::string& text)
{
    static const unsigned blank = longest_entry_at(" ", nullptr);

    std::vector<Piece> pieces;
    int skipped_before_first = 0;
    const auto emit = [&](unsigned position) {
        pieces.emplace_back(codeword(position, false),
                            _Tessel_MAP[position].length + skipped_before_first);
        skipped_before_first = 0;
    };
    const auto skip_byte = [&] {
        if (pieces.empty())
            ++skipped_before_first;
        else
            ++pieces.back().second;
    };

    std::string_view rest(text);
    for (;;) {
        const std::size_t blank_at = rest.find(' ');
        const bool more = blank_at != std::string_view::npos;
        std::string_view word = rest.substr(0, blank_at);

        const std::size_t pieces_before_word = pieces.size();
        while (!word.empty()) {
            bool found = false;
            const unsigned position = longest_entry_at(word, &found);
            if (!found) {
                // Only this byte is lost: the rest of the word and its blank are still
                // sent, so the neighbouring words do not run together.
                skip_byte();
                word.remove_prefix(1);
                continue;
            }
            emit(position);
            word.remove_prefix(_Tessel_MAP[position].length);
        }
        if (!more)
            break;

        if (pieces.size() > pieces_before_word) {
            pieces.back().first.back() = true;
            ++pieces.back().second;
        } else {
            // Nothing of the word was sent (two blanks in a row, a leading blank, or a
            // word of unsendable bytes): the blank travels as an entry of its own.
            emit(blank);
        }
        rest.remove_prefix(blank_at + 1);
    }
    return pieces;
}

std::string decompress(const std::vector<bool>& bits)
{
    const std::vector<Nibble> nibbles = read_nibbles(bits);

    std::string text;
    std::size_t n = 0;
    while (n < nibbles.size()) {
        unsigned continuers = 0;
        std::uint64_t value = 0;
        for (; n < nibbles.size() && nibbles[n].value >= kStoppers; ++n) {
            if (continuers == kMaxContinuers)
                return {};
            value = value * kContinuers + (nibbles[n].value - kStoppers);
            if (value >= _Tessel_SIZE)
                return {};
            ++continuers;
        }
        if (n == nibbles.size())
            return {};

        const Nibble& stopper = nibbles[n++];
        const std::uint64_t position =
            kFirstPosition[continuers] + kStoppers * value + stopper.value;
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
    return found && entry_text(_Tessel_MAP[position]).size() == word.size();
}

} // namespace veloxcore::protocol::tessel
