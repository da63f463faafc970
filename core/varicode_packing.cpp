/*
 * Converts between the 72-bit payload and 12 frame characters (the 64 high bits, then an 8-bit low
 * part). It also converts between integers and base-41 text in 3-character groups of 16 bits, and
 * among bit vectors, integers, '0'/'1' text and 0/1 byte arrays. The checksums write a CRC
 * register with the base-41 packers, so the *_valid functions compare texts. escape and unescape
 * map bytes above 127 to and from "\U00hh" forms, and the strip functions defer to the byte-wise
 * trim helpers.
 */
#include "core/varicode_packing.h"

#include "core/crc.h"
#include "core/frame_bits.h"
#include "core/text_helpers.h"

#include <optional>
#include <stdexcept>

namespace veloxcore::protocol::varicode {
namespace {

// 255 lies above every digit value (0..40), so it cannot be mistaken for one.
constexpr std::uint8_t kNotADigit = 255;
constexpr int kBase = 41;
constexpr std::size_t kGroupLength = 3;

std::uint8_t digit_value(char c)
{
    for (std::uint8_t value = 0; value < kBase; ++value) {
        if (kNumberAlphabet[value] == c)
            return value;
    }
    return kNotADigit;
}

// One base-41 group of three digits at `at`; none when a digit is foreign or the group
// exceeds 16 bits, so that a damaged number never reads as some other valid value.
std::optional<std::uint16_t> unpack_group(const std::string& text, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + kGroupLength; ++i) {
        const std::uint8_t digit = digit_value(text[i]);
        if (digit == kNotADigit)
            return std::nullopt;
        value = value * kBase + digit;
    }
    if (value > 0xFFFF)
        return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// The groups of a text of `groups` × 3 characters, most significant first; 0 when the text
// is short or any group is invalid.
std::uint64_t unpack_groups(const std::string& text, std::size_t groups)
{
    // A short text gives 0, the same value an encoded zero gives.
    if (text.size() < groups * kGroupLength)
        return 0;
    std::uint64_t value = 0;
    for (std::size_t group = 0; group < groups; ++group) {
        const auto part = unpack_group(text, group * kGroupLength);
        if (!part)
            return 0;
        // Each group adds 16 bits, so four groups fill the 64-bit value exactly.
        value = (value << 16) | *part;
    }
    return value;
}

std::uint8_t unpack_digit(const std::string& text)
{
    return text.empty() ? kNotADigit : digit_value(text.front());
}

const std::uint8_t* bytes_of(const std::string& text)
{
    return reinterpret_cast<const std::uint8_t*>(text.data());
}

int hex_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string pack72bits(std::uint64_t high, std::uint8_t low)
{
    // The '0' fill is overwritten at every position.
    std::string frame(decoder::kFrameCharacters, '0');
    for (std::size_t i = 0; i < 10; ++i)
        frame[i] = decoder::kFrameAlphabet[(high >> (58 - 6 * i)) & 63];
    // Character 10 joins the low 4 bits of high with the top 2 bits of low; character 11 takes the
    // remaining 6 bits of low.
    frame[10] = decoder::kFrameAlphabet[((high & 15) << 2) | (low >> 6)];
    frame[11] = decoder::kFrameAlphabet[low & 63];
    return frame;
}

std::uint64_t unpack72bits(const std::string& text, std::uint8_t* low)
{
    std::uint64_t high = 0;
    detail::try_unpack72bits(text, &high, low);
    return high;
}

namespace detail {

bool try_unpack72bits(const std::string& text, std::uint64_t* high, std::uint8_t* low)
{
    // The outputs are cleared first, so every early return leaves them at 0; null outputs are
    // skipped.
    if (high)
        *high = 0;
    if (low)
        *low = 0;
    if (text.size() < decoder::kFrameCharacters)
        return false;

    std::uint64_t words[decoder::kFrameCharacters];
    for (std::size_t i = 0; i < decoder::kFrameCharacters; ++i) {
        const std::uint8_t word = decoder::word_for(text[i]);
        if (word == decoder::kInvalidWord)
            return false;
        words[i] = word;
    }

    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 10; ++i)
        value = (value << 6) | words[i];
    // This reverses pack72bits: 10 words give 60 bits, then word 10's top 4 bits complete 64. The
    // uint8_t cast below keeps only word 10's low 2 bits above word 11.
    value = (value << 4) | (words[10] >> 2);
    if (high)
        *high = value;
    if (low)
        *low = static_cast<std::uint8_t>((words[10] << 6) | words[11]);
    return true;
}

} // namespace detail

std::string pack16bits(std::uint16_t value)
{
    // The digits run most significant first. 65535 = 38·1681 + 40·41 + 17 gives ".?H", so a 16-bit
    // value never starts above '.'.
    return {kNumberAlphabet[value / (kBase * kBase)], kNumberAlphabet[(value / kBase) % kBase],
            kNumberAlphabet[value % kBase]};
}

std::uint16_t unpack16bits(const std::string& text)
{
    return static_cast<std::uint16_t>(unpack_groups(text, 1));
}

std::string pack32bits(std::uint32_t value)
{
    // The high half comes first, matching unpack_groups, which reads the most significant group
    // first.
    return pack16bits(static_cast<std::uint16_t>(value >> 16)) +
           pack16bits(static_cast<std::uint16_t>(value & 0xFFFF));
}

std::uint32_t unpack32bits(const std::string& text)
{
    return static_cast<std::uint32_t>(unpack_groups(text, 2));
}

std::string pack64bits(std::uint64_t value)
{
    return pack32bits(static_cast<std::uint32_t>(value >> 32)) +
           pack32bits(static_cast<std::uint32_t>(value & 0xFFFFFFFF));
}

std::uint64_t unpack64bits(const std::string& text)
{
    return unpack_groups(text, 4);
}

std::string pack5bits(std::uint8_t value)
{
    // Values 0..31 map to '0' through 'V'.
    return std::string(1, kNumberAlphabet[value & 31]);
}

std::uint8_t unpack5bits(const std::string& text)
{
    // The digit value is not masked, so 'W' through '?' read as 32..40.
    return unpack_digit(text);
}

std::string pack6bits(std::uint8_t value)
{
    if (value >= kBase)
        return {};
    return std::string(1, kNumberAlphabet[value]);
}

std::uint8_t unpack6bits(const std::string& text)
{
    return unpack_digit(text);
}

std::string checksum16(const std::string& text)
{
    return pack16bits(CRC::remainder16(bytes_of(text), text.size(), CRC::CRC_16_KERMIT(), 0));
}

std::string checksum32(const std::string& text)
{
    const std::uint32_t reg =
        CRC::remainder32(bytes_of(text), text.size(), CRC::CRC_32_BZIP2(), 0xFFFFFFFF);
    // The register is inverted before packing, which gives six characters.
    return pack32bits(~reg);
}

bool checksum16_valid(const std::string& checksum, const std::string& input)
{
    // The comparison is on the text, so a checksum with any different character fails even if it
    // could decode to the same number.
    return checksum16(input) == checksum;
}

bool checksum32_valid(const std::string& checksum, const std::string& input)
{
    return checksum32(input) == checksum;
}

std::vector<bool> int_to_bits(std::uint64_t value, int width)
{
    std::vector<bool> bits;
    // Bits are inserted at the front, most significant first. Zero gives an empty vector unless
    // width pads it, and a width below the length does not truncate: 5 with width 4 gives 0101.
    for (; value != 0; value >>= 1)
        bits.insert(bits.begin(), (value & 1) != 0);
    if (width > 0 && static_cast<std::size_t>(width) > bits.size())
        bits.insert(bits.begin(), static_cast<std::size_t>(width) - bits.size(), false);
    return bits;
}

std::uint64_t bits_to_int(std::vector<bool> bits)
{
    std::uint64_t value = 0;
    // With more than 64 bits, the earliest bits shift out of the value.
    for (bool bit : bits)
        value = (value << 1) | (bit ? 1 : 0);
    return value;
}

std::uint64_t bits_to_int(std::vector<bool>::const_iterator position, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i, ++position)
        value = (value << 1) | (*position ? 1 : 0);
    return value;
}

std::vector<bool> bits_list_to_bits(const std::vector<std::vector<bool>>& list)
{
    std::vector<bool> bits;
    for (const auto& part : list)
        bits.insert(bits.end(), part.begin(), part.end());
    return bits;
}

std::vector<bool> str_to_bits(const std::string& text)
{
    std::vector<bool> bits;
    bits.reserve(text.size());
    for (char c : text)
        bits.push_back(c == '1');
    return bits;
}

std::string bits_to_str(const std::vector<bool>& bits)
{
    std::string text;
    text.reserve(bits.size());
    for (bool bit : bits)
        text.push_back(bit ? '1' : '0');
    return text;
}

std::vector<bool> bytes_to_bits(const std::uint8_t* data, int count)
{
    if (count < 0)
        throw std::length_error("bytes_to_bits: negative count");
    std::vector<bool> bits;
    bits.reserve(static_cast<std::size_t>(count));
    // Only the byte value 1 is a set bit; 2 or 0xFF give false.
    for (int i = 0; i < count; ++i)
        bits.push_back(data[i] == 1);
    return bits;
}

std::string escape(const std::string& text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes below 128, backslash included, are copied unchanged; byte 0xE9 becomes "\U00e9".
        if (byte < 128) {
            escaped.push_back(c);
        } else {
            escaped += "\\U00";
            escaped.push_back(kHex[byte >> 4]);
            escaped.push_back(kHex[byte & 15]);
        }
    }
    return escaped;
}

std::string unescape(const std::string& text)
{
    constexpr std::size_t kEscapeLength = 6;
    std::string plain;
    plain.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // An escape needs all six characters: a backslash, 'u' or 'U', and four hex digits. A
        // shorter tail is copied literally.
        if (text[i] == '\\' && i + kEscapeLength <= text.size() &&
            (text[i + 1] == 'u' || text[i + 1] == 'U')) {
            int value = 0;
            bool hex = true;
            // The loop stops at the first non-hex character. That value is then unused, and only
            // the backslash is copied before scanning resumes at the next character.
            for (std::size_t k = i + 2; k < i + kEscapeLength && hex; ++k) {
                const int digit = hex_value(text[k]);
                hex = digit >= 0;
                value = value * 16 + digit;
            }
            if (hex) {
                // A larger value, such as 233 from "\U00e9", consumes its six characters but
                // writes nothing.
                if (value <= 127)
                    plain.push_back(static_cast<char>(value));
                i += kEscapeLength;
                continue;
            }
        }
        plain.push_back(text[i]);
        ++i;
    }
    return plain;
}

std::string rstrip(const std::string& text)
{
    return detail::trim_right(text);
}

std::string lstrip(const std::string& text)
{
    return detail::trim_left(text);
}

} // namespace veloxcore::protocol::varicode
