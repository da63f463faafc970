/*
 * Packs text into 72-bit data payloads and reads them back. `pack_data_message` codes the
 * capitalised, sendable text with both Huffman and Tessel and keeps whichever carries more
 * characters. `fill_payload` appends whole pieces after a prefix, then one 0 marker bit and 1 bits
 * to the end. The unpackers rebuild the 72 bits, drop the prefix, cut at the last 0 and hand the
 * rest to the chosen decoder.
 */
#include "core/data_frames.h"

#include "core/frame_layouts.h"
#include "core/huffman.h"
#include "core/optional_output.h"
#include "core/protocol_tables.h"
#include "core/tessel.h"
#include "core/text_helpers.h"
#include "core/varicode_packing.h"

#include <algorithm>
#include <vector>

namespace veloxcore::protocol::varicode {
namespace {

constexpr std::size_t kPayloadBits = 72;
// The last code bit must leave room for the closing 0 bit.
constexpr std::size_t kCodeBitLimit = kPayloadBits - 1;

struct PieceBits
{
    // The view borrows its bits from the pieces vector, which must live until `fill_payload`
    // returns.
    const std::vector<bool>& bits;
    int characters;
};

struct Payload
{
    std::string frame;
    int consumed = 0;
};

// Whole pieces after the prefix while they fit, then a 0 bit and 1 bits to the end.
Payload fill_payload(std::vector<bool> bits, const std::vector<PieceBits>& pieces)
{
    int consumed = 0;
    for (const PieceBits& piece : pieces) {
        // Filling stops at the first piece that does not fit and never skips ahead to a shorter
        // one, so `consumed` always counts a leading run of the text.
        if (bits.size() + piece.bits.size() > kCodeBitLimit)
            break;
        bits.insert(bits.end(), piece.bits.begin(), piece.bits.end());
        consumed += piece.characters;
    }
    bits.push_back(false);
    bits.resize(kPayloadBits, true);
    // The first 64 bits become the high word and the last 8 the low byte that `pack72bits`
    // expects.
    const auto high = bits_to_int(bits.cbegin(), 64);
    const auto low = static_cast<std::uint8_t>(bits_to_int(bits.cbegin() + 64, 8));
    return {pack72bits(high, low), consumed};
}

Payload tessel_payload(std::vector<bool> prefix, const std::string& text)
{
    const auto pieces = tessel::compress(text);
    std::vector<PieceBits> views;
    views.reserve(pieces.size());
    for (const auto& [codeword, characters] : pieces)
        views.push_back({codeword, characters});
    return fill_payload(std::move(prefix), views);
}

// Huffman only when every character has a code: a dropped character would be lost.
Payload huffman_payload(const std::string& text)
{
    const auto valid = huff_valid_chars(tables::kHuffman);
    const bool codable = std::all_of(
        text.begin(), text.end(), [&valid](char c) { return valid.count(std::string(1, c)) != 0; });
    // An empty payload with `consumed` 0 can never beat the Tessel payload in `pack_data_message`.
    if (!codable)
        return {};
    const auto pieces = huff_encode(tables::kHuffman, text);
    std::vector<PieceBits> views;
    views.reserve(pieces.size());
    for (const auto& [characters, bits] : pieces)
        views.push_back({bits, characters});
    // Bit 0 set marks a data frame, and bit 1 clear selects Huffman.
    return fill_payload({true, false}, views);
}

std::vector<bool> payload_bits(const std::string& frame)
{
    std::uint64_t high = 0;
    std::uint8_t low = 0;
    if (!detail::read_payload(frame, high, low))
        return {};
    std::vector<bool> bits = int_to_bits(high, 64);
    const std::vector<bool> tail = int_to_bits(low, 8);
    bits.insert(bits.end(), tail.begin(), tail.end());
    return bits;
}

// Everything before the last 0 bit; all of it when there is none.
void cut_at_end_marker(std::vector<bool>& bits)
{
    // The trailing 1 bits are padding, so the last 0 is the end marker. For example, code bits
    // followed by 0 1 1 1 keep only the code bits.
    const auto last_zero = std::find(bits.rbegin(), bits.rend(), false);
    if (last_zero != bits.rend())
        bits.erase(std::prev(last_zero.base()), bits.end());
}

// What the data frames send of a text: capitals, and "?" for what cannot be carried.
std::string sendable(const std::string& text)
{
    return tessel::sendable_text(detail::upper(text));
}

} // namespace

std::string pack_data_message(const std::string& text, int* consumed)
{
    const std::string up = sendable(text);
    const Payload huffman = huffman_payload(up);
    // Both bits set mark a data frame coded with Tessel.
    const Payload tessel = tessel_payload({true, true}, up);
    // Ties go to Tessel, since Huffman must carry strictly more characters to win.
    const Payload& chosen = huffman.consumed > tessel.consumed ? huffman : tessel;
    detail::set_output(consumed, chosen.consumed);
    return chosen.frame;
}

std::string pack_fast_data_message(const std::string& text, int* consumed)
{
    // A fast frame has no prefix, so all 71 code bits are available to Tessel.
    const Payload payload = tessel_payload({}, sendable(text));
    detail::set_output(consumed, payload.consumed);
    return payload.frame;
}

std::string unpack_data_message(const std::string& frame, Dialect dialect)
{
    std::vector<bool> bits = payload_bits(frame);
    // An empty result means the payload was unreadable, and a clear bit 0 means the frame is not a
    // data frame.
    if (bits.empty() || !bits[0])
        return {};
    const bool tessel_code = bits[1];
    bits.erase(bits.begin(), bits.begin() + 2);
    cut_at_end_marker(bits);
    // Nothing left after the cut means the frame carries no code bits.
    if (bits.empty())
        return {};
    return tessel_code ? tessel::decompress(bits, dialect)
                       : huff_decode(tables::kHuffman, bits, dialect);
}

std::string unpack_fast_data_message(const std::string& frame, Dialect dialect)
{
    std::vector<bool> bits = payload_bits(frame);
    cut_at_end_marker(bits);
    return tessel::decompress(bits, dialect);
}

} // namespace veloxcore::protocol::varicode
