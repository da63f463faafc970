// Arbitrary bit vectors through the Huffman and Tessel text decoders, in the
// core and in the codec, and through the frame check of the message bits.

#include "codec/Tessel.h"
#include "codec/Varicode.h"
#include "core/frame_bits.h"
#include "core/huffman.h"
#include "core/tessel.h"

#include <QList>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte says how many bits of the last byte are left out, so that
    // every bit count occurs; the rest are the bits, most significant first.
    std::size_t const unused = data[0] % 8;
    std::vector<bool> bits;
    for (std::size_t i = 1; i < size; ++i) {
        for (int b = 7; b >= 0; --b)
            bits.push_back((data[i] >> b) & 1);
    }
    bits.resize(bits.size() - std::min(bits.size(), unused));

    namespace core = veloxcore::protocol;
    static auto const table = core::varicode::default_huff_table();
    core::varicode::huff_decode(table, bits);
    core::tessel::decompress(bits);

    QList<bool> const list(bits.begin(), bits.end());
    Varicode::huffDecode(Varicode::defaultHuffTable(), list);
    Tessel::decompress(list);

    veloxcore::decoder::MessageBits message{};
    std::copy_n(bits.begin(), std::min(bits.size(), message.size()), message.begin());
    veloxcore::decoder::decode_message(message);
    return 0;
}
