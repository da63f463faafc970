/*
 * Builds frames, encodes them and checks the result against the parity checks, for tests of the
 * frame decoder. frame_message lays out the 87 message bits, encode puts parity bits in front of
 * them, and clean_reliabilities or NoisyChannel::transmit turn a codeword into decoder input.
 * NoisyChannel draws text, flags and noise from one seeded generator, so the order of calls fixes
 * every later draw.
 */
#include "channel_signal.h"

namespace channel_signal {

using namespace veloxcore::decoder;

MessageBits frame_message(std::string_view text, int flags)
{
    MessageBits bits{};
    // Each character becomes 6 bits, most significant first, at bits 6i to 6i+5. text.at throws
    // when the text is shorter than kFrameCharacters.
    for (std::size_t i = 0; i < kFrameCharacters; ++i) {
        const unsigned value = word_for(text.at(i));
        for (std::size_t k = 0; k < 6; ++k)
            bits[6 * i + k] = static_cast<std::int8_t>((value >> (5 - k)) & 1u);
    }
    // Only the low 3 bits of flags are used. For example, flags 5 (binary 101) gives bits 72, 73
    // and 74 the values 1, 0, 1.
    for (std::size_t k = 0; k < 3; ++k)
        bits[72 + k] = static_cast<std::int8_t>((flags >> (2 - k)) & 1);

    std::array<std::uint8_t, kPackedFrameBytes> packed{};
    // The CRC covers the 75 bits before it, packed most significant bit first. Bit 9 goes to byte
    // 1 at shift 6.
    for (std::size_t i = 0; i < 75; ++i)
        packed[i / 8] |= static_cast<std::uint8_t>(bits[i] << (7 - i % 8));
    const std::uint16_t crc = crc12(packed.data(), packed.size());
    for (std::size_t k = 0; k < 12; ++k)
        bits[75 + k] = static_cast<std::int8_t>((crc >> (11 - k)) & 1u);
    return bits;
}

Codeword encode(const MessageBits& message)
{
    Codeword codeword{};
    // Parity bit j is the XOR of the message bits that parity_bit(j, k) selects.
    for (std::size_t j = 0; j < kParityBitCount; ++j) {
        int parity = 0;
        for (std::size_t k = 0; k < kMessageBitCount; ++k)
            parity ^= (message[k] != 0) & parity_bit(j, k);
        codeword[j] = static_cast<std::int8_t>(parity);
    }
    for (std::size_t k = 0; k < kMessageBitCount; ++k)
        codeword[kParityBitCount + k] = message[k] != 0 ? 1 : 0;
    return codeword;
}

Reliabilities clean_reliabilities(const Codeword& codeword, float magnitude)
{
    Reliabilities reliabilities;
    // A positive value stands for a 1 bit and a negative value for a 0 bit.
    for (std::size_t v = 0; v < kCodewordBitCount; ++v)
        reliabilities[v] = codeword[v] != 0 ? magnitude : -magnitude;
    return reliabilities;
}

bool satisfies_all_checks(const Codeword& codeword)
{
    for (const ParityCheck& check : kParityChecks) {
        int parity = 0;
        // check[0] holds the number of bits in the check, and the codeword indices follow it.
        for (int i = 1; i <= check[0]; ++i)
            parity ^= codeword[static_cast<std::size_t>(check[i])] != 0;
        if (parity != 0)
            return false;
    }
    return true;
}

NoisyChannel::NoisyChannel(std::uint32_t seed, float noise_sigma)
    : random_(seed), sigma_(noise_sigma), noise_(0.0f, noise_sigma)
{
}

std::string NoisyChannel::random_text()
{
    std::uniform_int_distribution<std::size_t> pick(0, kFrameAlphabet.size() - 1);
    std::string text(kFrameCharacters, ' ');
    for (char& c : text)
        c = kFrameAlphabet[pick(random_)];
    return text;
}

MessageBits NoisyChannel::random_frame()
{
    const std::string text = random_text();
    return frame_message(text, std::uniform_int_distribution<int>(0, 7)(random_));
}

Reliabilities NoisyChannel::transmit(const Codeword& codeword)
{
    Reliabilities reliabilities;
    // For example, sigma 0.5 gives scale 8, so a 1 bit received at exactly +1 yields a value of 8.
    const float scale = 2.0f / (sigma_ * sigma_);
    for (std::size_t v = 0; v < kCodewordBitCount; ++v) {
        const float symbol = codeword[v] != 0 ? 1.0f : -1.0f;
        reliabilities[v] = scale * (symbol + noise_(random_));
    }
    return reliabilities;
}

} // namespace channel_signal
