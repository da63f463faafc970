/*
 * Turns command text into numeric codes through the shared tables and tests those codes for
 * membership in sets. It packs the numbers that travel with commands into single bytes and finds
 * command words in typed text. The buffered, checksummed and autoreply tests each look the command
 * up once, then test one bit of a 32-bit mask built at compile time from a table's code list.
 * `pack_cmd` and `unpack_cmd` mirror each other: SNR codes go in the high-bit byte forms and plain
 * codes stay below 0x80. `match_command` tries the marked forms first, then the word forms, then a
 * one-byte separator.
 */
#include "core/command_codes.h"

#include "core/optional_output.h"
#include "core/protocol_tables.h"
#include "core/text_helpers.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace veloxcore::protocol::varicode {
namespace {

// The two codes that `pack_cmd` and `unpack_cmd` give high-bit byte forms carrying a 6-bit number.
constexpr std::int32_t kSnrCode = 25;
constexpr std::int32_t kHeartbeatSnrCode = 29;

// Codes as bit masks over 0..31; code -1 belongs to none of the sets.
template <std::size_t N> constexpr std::uint32_t mask_of(const std::array<std::int32_t, N>& codes)
{
    std::uint32_t mask = 0;
    // Each listed code sets bit `code`; for example, codes {1, 4} give 0b10010, which is 18.
    for (std::int32_t code : codes)
        mask |= 1u << code;
    return mask;
}
constexpr std::uint32_t kBufferedCodes = mask_of(tables::kBufferedCommandCodes);
constexpr std::uint32_t kChecksummedCodes = mask_of(tables::kChecksummedCommandCodes);
constexpr std::uint32_t kAutoreplyCodes = mask_of(tables::kAutoreplyCommandCodes);

bool code_in(const std::string& command, std::uint32_t mask)
{
    const auto code = tables::command_code(command);
    // The range check keeps -1 and any other out-of-range code away from the shift. For example,
    // code 4 against mask 18 gives (18 >> 4) & 1 = 1.
    return code && *code >= 0 && *code < 32 && (mask >> *code) & 1u;
}

// std::stoi's reading: leading white space, an optional sign, digits, anything after.
std::optional<int> parse_int(const std::string& text)
{
    // `std::stoi` throws for text without digits and for values past `int`, and both cases become
    // nullopt. So " 12abc" gives 12 and "abc" gives nothing.
    try {
        return std::stoi(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool same_letters(std::string_view text, std::size_t at, std::string_view form)
{
    // This length check comes before any indexing, so a form longer than the rest of the text
    // never reads past its end.
    if (at + form.size() > text.size())
        return false;
    for (std::size_t i = 0; i < form.size(); ++i) {
        if (detail::upper_byte(text[at + i]) != detail::upper_byte(form[i]))
            return false;
    }
    return true;
}

// These forms end in their own punctuation, so they match with anything after them, and they are
// tried before the word forms.
constexpr std::array<std::string_view, 10> kMarkedForms{
    "AGN?",  "QSL?",  "HW CPY?", "MSG TO:",     "SNR?",
    "INFO?", "GRID?", "STATUS?", "QUERY MSGS?", "HEARING?"};

// Longer words come before their own prefixes ("QUERY CALL" before "QUERY").
constexpr std::array<std::string_view, 21> kWordForms{
    "STATUS", "HEARING", "QUERY CALL", "QUERY MSGS", "QUERY", "CMD",           "MSG",
    "NACK",   "ACK",     "73",         "YES",        "NO",    "HEARTBEAT SNR", "SNR",
    "QSL",    "RR",      "SK",         "FB",         "INFO",  "GRID",          "DIT DIT"};

// The end of the command form at `at`, if one starts there.
std::optional<std::size_t> command_form_end(const std::string& text, std::size_t at)
{
    for (std::string_view form : kMarkedForms) {
        if (same_letters(text, at, form))
            return at + form.size();
    }
    // A word form must be followed by the end of the text or a space. So "NO" does not match
    // inside "NOW", because text[2] is 'W'.
    for (std::string_view form : kWordForms) {
        const std::size_t end = at + form.size();
        if (same_letters(text, at, form) && (end == text.size() || text[end] == ' '))
            return end;
    }
    // When nothing longer matched, a lone '?', '>' or space is a one-byte form.
    if (at < text.size() && (text[at] == '?' || text[at] == '>' || text[at] == ' '))
        return at + 1;
    return std::nullopt;
}

} // namespace

std::uint8_t pack_num(const std::string& text, bool* ok)
{
    const auto n = parse_int(text);
    const bool fits = n && *n >= -31 && *n <= 31;
    detail::set_output(ok, fits);
    // For example, -5 packs as 59 and 31 packs as 95, so every accepted number lands in 33..95.
    return fits ? static_cast<std::uint8_t>(*n + 64) : 0;
}

std::uint8_t pack_pwr(const std::string& text, bool* ok)
{
    const auto dbm = parse_int(text);
    const int milliwatts = dbm ? detail::dbm_to_mwatts(*dbm) : 0;
    // A failed parse leaves `milliwatts` at 0, but `fits` stays false because it also needs `dbm`.
    const bool fits = dbm && milliwatts <= 0xFF;
    detail::set_output(ok, fits);
    return fits ? static_cast<std::uint8_t>(milliwatts) : 0;
}

std::uint8_t pack_cmd(std::uint8_t code, std::uint8_t number, bool* ok)
{
    // `*ok` reports only whether the code was an SNR code; plain codes are still packed.
    detail::set_output(ok, code == kSnrCode || code == kHeartbeatSnrCode);
    if (code == kSnrCode)
        return static_cast<std::uint8_t>(0x80 + (number & 0x3F));
    if (code == kHeartbeatSnrCode)
        return static_cast<std::uint8_t>(0xC0 + (number & 0x3F));
    // Clearing bit 7 keeps a plain code below 0x80, where `unpack_cmd` reads it back as plain.
    return code & 0x7F;
}

std::uint8_t unpack_cmd(std::uint8_t byte, std::uint8_t* number)
{
    // For example, 0xA8 reads as code 25 with number 40, and 0xC5 as code 29 with number 5.
    if (byte < 0x80) {
        detail::set_output(number, 0);
        return byte;
    }
    if (byte < 0xC0) {
        detail::set_output(number, byte - 0x80);
        return kSnrCode;
    }
    detail::set_output(number, byte - 0xC0);
    return kHeartbeatSnrCode;
}

bool is_snr_command(const std::string& command)
{
    const auto code = tables::command_code(command);
    return code && tables::kSnrCommands.count(*code) != 0;
}

bool is_command_allowed(const std::string& command)
{
    const auto code = tables::command_code(command);
    // Accepts any table code from -1 to 31. Code -1 passes here, but `code_in` places it in none
    // of the sets.
    return code && *code >= -1 && *code <= 31;
}

bool is_command_buffered(const std::string& command, Dialect dialect)
{
    // In the Codec dialect, any allowed command whose text contains a space counts as buffered
    // before the mask is consulted.
    if (dialect == Dialect::Codec && command.find(' ') != std::string::npos &&
        is_command_allowed(command))
        return true;
    return code_in(command, kBufferedCodes);
}

int is_command_checksummed(const std::string& command)
{
    return code_in(command, kChecksummedCodes) ? 16 : 0;
}

bool is_command_autoreply(const std::string& command)
{
    return code_in(command, kAutoreplyCodes);
}

namespace detail {

std::string format_snr(int snr)
{
    if (snr < -60 || snr > 60)
        return {};
    char buffer[8];
    // The width counts the minus sign, so -5 prints as "-05" and 7 as "+07". Eight bytes hold
    // "+60" or "-60" with room to spare.
    std::snprintf(buffer, sizeof buffer, "%s%0*d", snr >= 0 ? "+" : "", snr >= 0 ? 2 : 3, snr);
    return buffer;
}

std::string format_snr_report(int snr)
{
    // The first call only checks the -60..60 range. Then -45 clamps to -30 and gives "-30", and 40
    // clamps to 31 and gives "+31".
    if (format_snr(snr).empty())
        return {};
    return format_snr(std::clamp(snr, kSnrFieldMin, kSnrFieldMax));
}

std::uint8_t pack_num_qtstyle(const std::string& text, bool* ok)
{
    const auto n = parse_int(text);
    detail::set_output(ok, n.has_value());
    if (!n)
        return 0;
    // For example, -30 gives 1, -5 gives 26 and 31 gives 62. `*ok` is true for any parsed number,
    // including one that was clamped.
    return static_cast<std::uint8_t>(std::clamp(*n, kSnrFieldMin, kSnrFieldMax) + 31);
}

int mwatts_to_dbm(int milliwatts)
{
    // Returns the dBm of the first reference, in table order, whose milliwatts reach the input.
    // Past every reference, the last one's dBm is returned.
    for (const auto& reference : policy::kPowerReferences) {
        if (reference.milliwatts >= milliwatts)
            return reference.dbm;
    }
    return policy::kPowerReferences.back().dbm;
}

int dbm_to_mwatts(int dbm)
{
    // Returns the milliwatts of the first reference, in table order, whose dBm reaches the input.
    // Past every reference, the last one's milliwatts are returned.
    for (const auto& reference : policy::kPowerReferences) {
        if (reference.dbm >= dbm)
            return reference.milliwatts;
    }
    return policy::kPowerReferences.back().milliwatts;
}

bool match_command(const std::string& text, std::size_t position, std::string& command,
                   std::size_t& end)
{
    std::optional<std::size_t> form_end;
    // A form right after a white-space byte is tried first, so the command keeps its leading
    // blank. Only then is `position` itself tried, which also lets a lone space count as the form.
    if (position < text.size() && is_space_byte(text[position]))
        form_end = command_form_end(text, position + 1);
    if (!form_end)
        form_end = command_form_end(text, position);
    if (!form_end)
        return false;
    // For example, in "K1ABC SNR -05" at position 5, "SNR" matches from 6 to 9. That gives
    // `command` " SNR" and `end` 9.
    command = text.substr(position, *form_end - position);
    end = *form_end;
    return true;
}

} // namespace detail

} // namespace veloxcore::protocol::varicode
