/*
 * Turns callsigns, short alphanumeric labels and Maidenhead locators into fixed-width integers and
 * back, using mixed-radix positional codes over kCodeAlphabet. Callsign packing first looks the
 * text up in the reserved table. Otherwise it strips "/P", rewrites two prefixes so they fit,
 * tries padded six-character fields and packs the first that fits; unpacking undoes these steps in
 * reverse. The 22-bit code has two dialects, with different radices and flag positions. Grid codes
 * number two-degree by one-degree squares, and grid2deg and deg2grid convert between locators and
 * subsquare centres.
 */
#include "core/callsign_codes.h"

#include "core/protocol_tables.h"
#include "core/text_helpers.h"

#include <array>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace veloxcore::protocol::varicode {
namespace {

using detail::is_capital_letter;
using detail::is_decimal_digit;

constexpr int kCodeCharacters = 39;
constexpr int kSpace = 36;
constexpr int kAt = 38;

// Linear search over the 39 characters; gives -1 for any byte outside the alphabet.
int code_index(char c)
{
    for (int i = 0; i < kCodeCharacters; ++i) {
        if (kCodeAlphabet[i] == c)
            return i;
    }
    return -1;
}

bool starts_with(const std::string& text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The position classes of the six-character callsign field.
bool fits_callsign_field(const std::string& field)
{
    auto capital_or_space = [](char c) { return is_capital_letter(c) || c == ' '; };
    // For example, " W1AW " fits (space, letter, digit, then three capitals or spaces), while
    // "W1AW  " fails because its third byte is not a digit.
    return field.size() == 6 &&
           (is_decimal_digit(field[0]) || is_capital_letter(field[0]) || field[0] == ' ') &&
           (is_decimal_digit(field[1]) || is_capital_letter(field[1])) &&
           is_decimal_digit(field[2]) && capital_or_space(field[3]) && capital_or_space(field[4]) &&
           capital_or_space(field[5]);
}

constexpr std::uint32_t kCallsignFirstWeight = 7085880; // 36 × 10 × 27³
// Above this value, code / kCallsignFirstWeight would pass 38, the index of the alphabet's last
// character.
constexpr std::uint32_t kLargestDecodableCallsign = 39 * kCallsignFirstWeight - 1;

// Weights of the eleven positions of the 50-bit code; positions 3 and 7 are one bit.
constexpr std::array<std::uint64_t, 11> kWeights50{
    17391168553984ull, 457662330368ull, 12043745536ull, 6021872768ull, 158470336ull, 4170272ull,
    109744ull,         54872ull,        1444ull,        38ull,         1ull};
constexpr std::size_t kAlphanumeric50Length = 11;

// (38 × 37 + 36) × 729 + 26 × 27 + 26: "@" followed by three spaces, the largest text the protocol
// dialect packs.
constexpr std::uint32_t kLargest22 = 1051946;
// Bit 21 lies above every packed value, since kLargest22 is below 2²¹ = 2,097,152.
constexpr std::uint32_t kFlag22 = 0x200000;

// The codec's own 22-bit code: four characters of the code alphabet without "@", base 38
// throughout, then the flag as the lowest bit. Characters outside that set are left out.
constexpr std::uint32_t kCodec22Base = 38;

// The code has at most 38⁴ × 2 = 4,170,272 values, all below 2²². Only the first four kept bytes
// count, so "K1/AB" packs as "K1/A". An "@" or a byte outside the alphabet is skipped rather than
// failing, so *ok is always set true.
std::uint32_t codec_alphanumeric22(const std::string& text, bool flag, bool* ok)
{
    std::string field;
    for (const char c : text) {
        const int index = code_index(c);
        if (index >= 0 && index < kAt && field.size() < 4)
            field.push_back(c);
    }
    field.resize(4, ' ');
    std::uint32_t value = 0;
    for (const char c : field)
        value = value * kCodec22Base + static_cast<std::uint32_t>(code_index(c));
    if (ok)
        *ok = true;
    return value * 2 + (flag ? 1 : 0);
}

bool is_maidenhead_letter(char c)
{
    const char capital = detail::upper_byte(c);
    return capital >= 'A' && capital <= 'R';
}

} // namespace

std::uint32_t pack_callsign(const std::string& callsign, bool* portable)
{
    // Reserved names match exactly, before any rewriting, and return their own codes; *portable is
    // left untouched.
    const auto& reserved = tables::base_calls();
    if (const auto found = reserved.find(callsign); found != reserved.end())
        return found->second;

    std::string text = callsign;
    bool is_portable = false;
    // This needs at least one byte before "/P", so "/P" on its own is kept whole and, fitting no
    // field, gives 0.
    if (text.size() > 2 && text.compare(text.size() - 2, 2, "/P") == 0) {
        text.resize(text.size() - 2);
        is_portable = true;
    }
    // Shortens the prefix by one byte so the callsign fits in six characters; unpack_callsign
    // turns "3D0" back into "3DA0".
    if (starts_with(text, "3DA0"))
        text.replace(0, 4, "3D0");
    // "3X" followed by a letter becomes "Q", so "3XA1B" becomes "QA1B", which then fits as "QA1B
    // " with the digit in the third position.
    if (starts_with(text, "3X") && text.size() > 2 && is_capital_letter(text[2]))
        text.replace(0, 2, "Q");
    if (text.size() < 2 || text.size() > 6)
        return 0;

    // The unpadded text fits only when it has six bytes. For example, "VK2AB" first tries "
    // VK2AB", whose third byte "K" is not a digit, and then "VK2AB ", which fits.
    std::vector<std::string> candidates{text};
    switch (text.size()) {
    case 2:
        candidates.push_back(" " + text + "   ");
        break;
    case 3:
        candidates.push_back(" " + text + "  ");
        candidates.push_back(text + "   ");
        break;
    case 4:
        candidates.push_back(" " + text + " ");
        candidates.push_back(text + "  ");
        break;
    case 5:
        candidates.push_back(" " + text);
        candidates.push_back(text + " ");
        break;
    default:
        break;
    }

    for (const std::string& field : candidates) {
        if (!fits_callsign_field(field))
            continue;
        std::array<std::uint32_t, 6> i{};
        for (std::size_t k = 0; k < 6; ++k)
            i[k] = static_cast<std::uint32_t>(code_index(field[k]));
        if (is_portable && portable)
            *portable = true;
        // Worked through: " W1AW " has indices 36, 32, 1, 10, 32, 36. These give (36 × 36 + 32) ×
        // 10 + 1 = 13281, then 358587, then 9681871, and finally 261410543, just under nbasecall.
        return ((((i[0] * 36 + i[1]) * 10 + i[2]) * 27 + (i[3] - 10)) * 27 + (i[4] - 10)) * 27 +
               (i[5] - 10);
    }
    return 0;
}

std::string unpack_callsign(std::uint32_t code, bool portable)
{
    for (const auto& [name, reserved_code] : tables::base_calls()) {
        if (reserved_code == code)
            return name;
    }
    if (code > kLargestDecodableCallsign)
        throw std::out_of_range("unpack_callsign: code out of range");

    // The divisors are the radix products used by pack_callsign: 196830 = 10 × 27³, 19683 = 27³
    // and 729 = 27². So 261410543 reads back as " W1AW ".
    std::string text{
        kCodeAlphabet[code / kCallsignFirstWeight], kCodeAlphabet[(code / 196830) % 36],
        kCodeAlphabet[(code / 19683) % 10],         kCodeAlphabet[10 + (code / 729) % 27],
        kCodeAlphabet[10 + (code / 27) % 27],       kCodeAlphabet[10 + code % 27]};
    // These tests run on the untrimmed field, so only a "3D0" or a "Q" in the first byte is
    // restored.
    if (starts_with(text, "3D0"))
        text.replace(0, 3, "3DA0");
    if (text.size() > 1 && text[0] == 'Q' && is_capital_letter(text[1]))
        text.replace(0, 1, "3X");
    text = detail::trim_right(detail::trim_left(text));
    if (portable)
        text += "/P";
    return text;
}

std::uint64_t pack_alphanumeric50(const std::string& text)
{
    std::string kept;
    for (char c : text) {
        if (code_index(c) >= 0)
            kept.push_back(c);
    }
    // Positions 3 and 7 are one-bit separators, so a space goes in unless a "/" is already there.
    // After padding, those positions hold only a space or "/". For example, "ABCDEF" becomes "ABC
    // DEF".
    if (kept.size() >= 4 && kept[3] != '/')
        kept.insert(3, 1, ' ');
    if (kept.size() > 7 && kept[7] != '/')
        kept.insert(7, 1, ' ');
    // Dropping a character or letting an "@" spill into its neighbour would send a
    // different callsign.
    if (kept.size() > kAlphanumeric50Length || kept.find('@', 1) != std::string::npos)
        return 0;
    kept.resize(kAlphanumeric50Length, ' ');

    // Each weight is the product of the radices after it: 38 per character and 2 per one-bit
    // position, so 54872 = 38³ and 109744 = 2 × 54872. Position 0 alone takes all 39 characters,
    // which keeps the largest value under 2⁵⁰.
    std::uint64_t value = 0;
    for (std::size_t k = 0; k < kAlphanumeric50Length; ++k) {
        const auto index = static_cast<std::uint64_t>(code_index(kept[k]));
        const std::uint64_t digit = (k == 3 || k == 7) ? (kept[k] == '/' ? 1 : 0) : index;
        value += digit * kWeights50[k];
    }
    return value;
}

std::string unpack_alphanumeric50(std::uint64_t value)
{
    std::string text;
    for (std::size_t k = 0; k < kAlphanumeric50Length; ++k) {
        // Unpacks from the highest weight down. Position 0 keeps 39 characters and the others 38,
        // while the one-bit positions read as "/" or a space.
        const std::uint64_t quotient = value / kWeights50[k];
        if (k == 3 || k == 7)
            text.push_back(quotient % 2 ? '/' : ' ');
        else
            text.push_back(kCodeAlphabet[quotient % (k == 0 ? kCodeCharacters : 38)]);
    }
    std::erase(text, ' ');
    return text;
}

std::uint32_t pack_alphanumeric22(const std::string& text, bool flag, bool* ok, Dialect dialect)
{
    if (dialect == Dialect::Codec)
        return codec_alphanumeric22(text, flag, ok);
    std::string field = text;
    field.resize(4, ' ');
    std::array<int, 4> i{};
    for (std::size_t k = 0; k < 4; ++k)
        i[k] = code_index(field[k]);
    const auto capital_or_space = [](int index) { return index >= 10 && index <= kSpace; };
    // In the protocol dialect, the first byte may be any of the 39 characters, the second a digit,
    // capital or space, and the last two capitals or spaces. The text may have no more than four
    // bytes; shorter texts are padded with spaces first.
    const bool fits = text.size() <= 4 && i[0] >= 0 && i[1] >= 0 && i[1] <= kSpace &&
                      capital_or_space(i[2]) && capital_or_space(i[3]);
    if (ok)
        *ok = fits;
    if (!fits)
        return 0;
    // The radices are 37 and 27. For example, "A1BC" has indices 10, 1, 11, 12 and packs as (10 ×
    // 37 + 1) × 729 + 1 × 27 + 2 = 270488.
    const auto value =
        static_cast<std::uint32_t>((i[0] * 37 + i[1]) * 729 + (i[2] - 10) * 27 + (i[3] - 10));
    return flag ? value + kFlag22 : value;
}

std::string unpack_alphanumeric22(std::uint32_t value, bool* flag, Dialect dialect)
{
    if (dialect == Dialect::Codec) {
        if (flag)
            *flag = (value & 1) != 0;
        value >>= 1;
        std::string text(4, ' ');
        // Fills from the last character, dividing by 38 each time. Any quotient left after four
        // digits is dropped, so every value reads, and no position ever becomes "@".
        for (std::size_t k = 4; k-- > 0; value /= kCodec22Base)
            text[k] = kCodeAlphabet[value % kCodec22Base];
        return text;
    }
    if (flag)
        *flag = (value & kFlag22) != 0;
    // The flag is cleared before the range test, so a flagged code that is otherwise in range
    // still decodes.
    value &= ~kFlag22;
    if (value > kLargest22)
        throw std::out_of_range("unpack_alphanumeric22: value out of range");
    return {kCodeAlphabet[value / 26973], kCodeAlphabet[(value / 729) % 37],
            kCodeAlphabet[10 + (value / 27) % 27], kCodeAlphabet[10 + value % 27]};
}

std::uint16_t pack_grid(const std::string& locator)
{
    const std::string text = detail::trim_right(detail::trim_left(locator));
    if (text.size() < 4 || !is_maidenhead_letter(text[0]) || !is_maidenhead_letter(text[1]) ||
        !is_decimal_digit(text[2]) || !is_decimal_digit(text[3]))
        return nmaxgrid;
    const auto [longitude, latitude] = grid2deg(text.substr(0, 4));
    const int lat = static_cast<int>(latitude + 90);
    const int lon = static_cast<int>(longitude);
    // Worked through: "FN30" gives 72.96 W and 40.52 N, so lat = 130, lon = 72 and the code is 130
    // + (252 / 2) × 180 = 22810. Each two-degree column of longitude holds 180 codes.
    return static_cast<std::uint16_t>(lat + (lon + 180) / 2 * 180);
}

std::string unpack_grid(std::uint16_t code)
{
    if (code > nbasegrid)
        return {};
    // One past the last square wraps round to the first: 32400 reads as "RA90", as 0 does.
    const int dlong = 2 * (code / 180) - (code == nbasegrid ? 538 : 178);
    // Longitude counts twelve five-minute steps per degree, which is 240 per twenty-degree field
    // and 24 per square; latitude counts 24 per degree. For example, 22810 gives dlong 74, nlong
    // 1272 and nlat 3120, which read as "FN30".
    const int nlong = static_cast<int>((180 - dlong) * 60 / 5.0);
    const int nlat = (code % 180) * 24;
    return {static_cast<char>('A' + nlong / 240), static_cast<char>('A' + nlat / 240),
            static_cast<char>('0' + (nlong % 240) / 24),
            static_cast<char>('0' + (nlat % 240) / 24)};
}

std::pair<float, float> grid2deg(const std::string& locator)
{
    std::string g = locator;
    if (g.size() < 6) {
        g = g.substr(0, 4) + "mm";
        g.resize(6, 'm');
    }
    g[0] = detail::upper_byte(g[0]);
    g[1] = detail::upper_byte(g[1]);
    g[4] = detail::lower_byte(g[4]);
    g[5] = detail::lower_byte(g[5]);

    // Longitude uses 20° per field, 2° per square and 5′ per subsquare, counted westward from 180.
    // Latitude uses 10°, 1° and 2.5′, counted upward from -90. The added 0.5 moves the result into
    // the subsquare's middle.
    const float longitude = static_cast<float>(180 - 20 * (g[0] - 'A') - 2 * (g[2] - '0')) -
                            (static_cast<float>(g[4] - 'a') + 0.5f) * 5.0f / 60.0f;
    const float latitude = static_cast<float>(-90 + 10 * (g[1] - 'A') + (g[3] - '0')) +
                           (static_cast<float>(g[5] - 'a') + 0.5f) * 2.5f / 60.0f;
    return {longitude, latitude};
}

std::string deg2grid(float longitude, float latitude)
{
    if (longitude < -180)
        longitude += 360;
    if (longitude > 180)
        longitude -= 360;
    // For example, 72.958 and 40.52 give 1284 and 3132 steps, which read as "FN30mm".
    const double long_steps = (60.0 * (180.0 - longitude)) / 5.0;
    const double lat_steps = (60.0 * static_cast<double>(latitude + 90.0f)) / 2.5;
    // Also false for NaN: no integer conversion of a value that has none.
    constexpr double kLimit = 1e9;
    if (!(std::fabs(long_steps) < kLimit && std::fabs(lat_steps) < kLimit))
        return {};
    const int nlong = static_cast<int>(long_steps);
    const int nlat = static_cast<int>(lat_steps);
    return {
        static_cast<char>('A' + nlong / 240),        static_cast<char>('A' + nlat / 240),
        static_cast<char>('0' + (nlong % 240) / 24), static_cast<char>('0' + (nlat % 240) / 24),
        static_cast<char>('a' + (nlong % 240) % 24), static_cast<char>('a' + (nlat % 240) % 24)};
}

} // namespace veloxcore::protocol::varicode
