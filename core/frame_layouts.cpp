/*
 * Lays out the 72-bit payloads of compound, heartbeat and directed frames, each with a 3-bit frame
 * type in bits 61..63 of the high word. The packers parse the typed line with the message parser
 * and report in `consumed` how many typed characters the frame carries. When parsing fails, they
 * hand the line to the replacement packers installed with `set_backend`. Those packers are kept in
 * one process-wide record guarded by a mutex. The unpackers check that the payload reads and has
 * the right type, then split the fields into text parts.
 */
#include "core/frame_layouts.h"

#include "core/callsign_codes.h"
#include "core/callsign_tests.h"
#include "core/command_codes.h"
#include "core/message_parser.h"
#include "core/optional_output.h"
#include "core/protocol_tables.h"
#include "core/text_helpers.h"
#include "core/varicode_packing.h"

#include <mutex>

namespace veloxcore::protocol::varicode {
namespace {

// The 50-bit alphanumeric callsign of a compound frame sits in bits 11..60 of the high word.
constexpr std::uint64_t kCallsign50Mask = (1ull << 50) - 1;
// A directed frame carries two 28-bit callsign codes, in bits 33..60 and 5..32.
constexpr std::uint32_t kCallsign28Mask = (1u << 28) - 1;
// In a heartbeat number, the top bit marks CQ and the low 15 bits hold the grid.
constexpr std::uint16_t kCqFlag = 0x8000;
constexpr std::uint16_t kGridMask = 0x7FFF;
// Packed in place of a compound callsign in a directed frame.
constexpr char kUnfitCallsign[] = "<....>";
// Numbers from nusergrid up carry a command byte, the low byte of number - nusergrid: above
// nusergrid + 255, which no packer writes, it wraps round (32680 reads as byte 14).
constexpr std::uint16_t kLastCommandNumber = nmaxgrid - 1;

struct BackendState
{
    std::mutex mutex;
    Backend backend;
};

BackendState& backend_state()
{
    // The function-local static is built on first use, and C++ makes that initialisation
    // thread-safe.
    static BackendState state;
    return state;
}

Backend current_backend()
{
    BackendState& state = backend_state();
    const std::lock_guard lock(state.mutex);
    // A copy is returned so that the caller can use it after the lock is released.
    return state.backend;
}

// The packer of a line that did not parse: the installed replacement, if any, called
// outside the lock.
template <typename Slot, typename... Args>
std::string fall_back(Slot Backend::*slot, int* consumed, Args&&... args)
{
    const Backend backend = current_backend();
    // With no replacement installed, nothing is sent and `consumed` is set to 0.
    if (!(backend.*slot)) {
        detail::set_output(consumed, 0);
        return {};
    }
    // The replacement receives `consumed` as its last argument.
    return (backend.*slot)(std::forward<Args>(args)..., consumed);
}

bool ends_with(const std::string& text, std::size_t end, std::string_view suffix)
{
    return end >= suffix.size() && text.compare(end - suffix.size(), suffix.size(), suffix) == 0;
}

// The end of the SNR number that follows a command ending at `end`: one separating space
// (or any white-space byte), a sign, then one digit, or two when they make at most 31;
// `end` itself when no digit follows.
std::size_t snr_number_end(const std::string& text, std::size_t end, bool any_space)
{
    auto at = [&](std::size_t p) { return p < text.size() ? text[p] : '\0'; };
    std::size_t p = end;
    // `any_space` decides whether any white-space byte or only ' ' counts as the separating space.
    if (any_space ? (p < text.size() && detail::is_space_byte(text[p])) : at(p) == ' ')
        ++p;
    if (at(p) == '-' || at(p) == '+')
        ++p;
    const char first = at(p);
    const char second = at(p + 1);
    if (!detail::is_decimal_digit(first))
        return end;
    // For example, " -05" takes both digits because 5 is at most 31, while " 45" takes only "4"
    // because 45 is above 31.
    const bool two = detail::is_decimal_digit(second) && (first - '0') * 10 + (second - '0') <= 31;
    return p + (two ? 2 : 1);
}

} // namespace

void set_backend(const Backend& backend)
{
    BackendState& state = backend_state();
    const std::lock_guard lock(state.mutex);
    // Later packs read this record through `current_backend`.
    state.backend = backend;
}

namespace detail {

bool read_payload(const std::string& frame, std::uint64_t& high, std::uint8_t& low)
{
    // Any space in the text means it is not a packed frame, so it is rejected before decoding.
    return frame.find(' ') == std::string::npos && try_unpack72bits(frame, &high, &low);
}

} // namespace detail

std::string pack_compound_frame(const std::string& callsign, std::uint8_t type,
                                std::uint16_t number, std::uint8_t extra)
{
    // Other types would be read as directed or data frames, and wider extras would spill
    // into the number.
    if (type > FrameCompoundDirected || extra > 7)
        return {};
    // A callsign that the 50-bit code cannot carry comes back as 0 and fails the pack.
    const std::uint64_t code = pack_alphanumeric50(callsign);
    if (code == 0)
        return {};
    // The low 11 bits of the high word take the number's top 11 bits, and the low byte takes its
    // low 5 bits above the 3 extra bits. For example, 0x8123 puts 0x409 in the high word and 3 <<
    // 3 in the low byte.
    const std::uint64_t high =
        (std::uint64_t(type) << 61) | (code << 11) | (std::uint64_t(number) >> 5);
    const auto low = static_cast<std::uint8_t>(((number & 31) << 3) | extra);
    return pack72bits(high, low);
}

std::vector<std::string> unpack_compound_frame(const std::string& frame, std::uint8_t* type,
                                               std::uint16_t* number, std::uint8_t* extra)
{
    std::uint64_t high = 0;
    std::uint8_t low = 0;
    if (!detail::read_payload(frame, high, low))
        return {};
    const auto t = static_cast<std::uint8_t>(high >> 61);
    if (t > FrameCompoundDirected)
        return {};
    detail::set_output(type, t);
    // Rebuilds the 16-bit number from the same two pieces that `pack_compound_frame` split it
    // into.
    detail::set_output(number, static_cast<std::uint16_t>(((high & 0x7FF) << 5) | (low >> 3)));
    detail::set_output(extra, static_cast<std::uint8_t>(low & 7));
    // The parts are the callsign followed by an empty second part.
    return {unpack_alphanumeric50((high >> 11) & kCallsign50Mask), ""};
}

std::string pack_heartbeat_message(const std::string& text, const std::string& callsign,
                                   int* consumed, Dialect dialect)
{
    detail::ParsedMessage parsed;
    if (!detail::parse_heartbeat(text, parsed, dialect))
        return fall_back(&Backend::pack_heartbeat_message, consumed, text, callsign);
    // The line parsed but there is no callsign to send, so no frame is built.
    if (callsign.empty()) {
        detail::set_output(consumed, 0);
        return {};
    }

    // The scanner accepts keywords in any case; the tables hold capitals.
    const std::string type = detail::upper(parsed.type);
    // A CQ type is numbered from the CQ table and any other from the heartbeat table. An unknown
    // type goes as extra 0.
    const bool cq = type.rfind("CQ", 0) == 0;
    const std::uint16_t grid = parsed.grid.empty() ? nmaxgrid : pack_grid(parsed.grid);
    const auto number =
        tables::numbered_text_number(cq ? tables::kCqTypes : tables::kHeartbeatTypes, type);
    const std::string frame =
        pack_compound_frame(callsign, FrameHeartbeat, cq ? grid | kCqFlag : grid,
                            static_cast<std::uint8_t>(number.value_or(0)));
    // The parsed length is reported only when a frame was actually built.
    detail::set_output(consumed, frame.empty() ? 0 : static_cast<int>(parsed.end));
    return frame;
}

std::vector<std::string> unpack_heartbeat_message(const std::string& frame, std::uint8_t* type,
                                                  bool* cq, std::uint8_t* extra)
{
    std::uint8_t t = 0;
    std::uint16_t number = 0;
    std::uint8_t e = 0;
    std::vector<std::string> parts = unpack_compound_frame(frame, &t, &number, &e);
    if (parts.empty() || t != FrameHeartbeat)
        return {};
    // The CQ flag is masked off before the grid is read.
    parts.push_back(unpack_grid(number & kGridMask));
    detail::set_output(cq, (number & kCqFlag) != 0);
    detail::set_output(type, t);
    detail::set_output(extra, e);
    return parts;
}

std::string pack_compound_message(const std::string& text, int* consumed)
{
    detail::ParsedMessage parsed;
    if (!detail::parse_compound(text, parsed))
        return fall_back(&Backend::pack_compound_message, consumed, text);

    std::size_t end = parsed.end;
    std::string num;
    // An SNR command takes the number typed after it, separated only by ' '.
    if (ends_with(text, end, "SNR")) {
        const std::size_t number_end = snr_number_end(text, end, false);
        num = text.substr(end, number_end - end);
        end = number_end;
    }

    std::string frame;
    const auto code = tables::command_code(parsed.cmd);
    // Code -1 passes `is_command_allowed` but has no command byte, so it is sent as a plain
    // compound frame with a grid.
    if (code && *code >= 0 && is_command_allowed(parsed.cmd)) {
        // With no number typed, the parse fails and the packed value is 0.
        const std::uint8_t value = detail::pack_num_qtstyle(detail::trim_left(num), nullptr);
        const std::uint8_t byte = pack_cmd(static_cast<std::uint8_t>(*code), value, nullptr);
        frame = pack_compound_frame(parsed.callsign, FrameCompoundDirected, nusergrid + byte, 0);
    } else {
        const std::uint16_t grid = parsed.grid.empty() ? nmaxgrid : pack_grid(parsed.grid);
        frame = pack_compound_frame(parsed.callsign, FrameCompound, grid, 0);
    }
    detail::set_output(consumed, frame.empty() ? 0 : static_cast<int>(end));
    return frame;
}

std::vector<std::string> unpack_compound_message(const std::string& frame, std::uint8_t* type,
                                                 std::uint16_t* number, std::uint8_t* extra,
                                                 Dialect dialect)
{
    std::uint8_t t = 0;
    std::uint16_t n = 0;
    std::uint8_t e = 0;
    std::vector<std::string> parts = unpack_compound_frame(frame, &t, &n, &e);
    if (parts.empty() || (t != FrameCompound && t != FrameCompoundDirected))
        return {};

    // Numbers up to `nbasegrid` are grids, shown with a leading space. Numbers above `nbasegrid`
    // and below `nusergrid`, or above `kLastCommandNumber`, add no part.
    if (n <= nbasegrid) {
        // Appending to a named string rather than writing `" " + text` keeps
        // GCC 12's -Wrestrict false positive out of optimised builds.
        std::string grid(1, ' ');
        grid += unpack_grid(n);
        parts.push_back(std::move(grid));
    } else if (n >= nusergrid && n <= kLastCommandNumber) {
        std::uint8_t value = 0;
        const std::uint8_t code = unpack_cmd(static_cast<std::uint8_t>(n - nusergrid), &value);
        if (const auto command = tables::command_text(code, dialect)) {
            parts.emplace_back(*command);
            if (is_snr_command(parts.back()))
                parts.push_back(detail::format_snr(value - 31));
        } else if (dialect == Dialect::Codec) {
            // In the Codec dialect, an unknown command byte still adds an empty part.
            parts.emplace_back();
        }
    }
    detail::set_output(type, t);
    detail::set_output(number, n);
    detail::set_output(extra, e);
    return parts;
}

std::string pack_directed_message(const std::string& text, const std::string& own,
                                  std::string* to_out, bool* to_compound_out,
                                  std::string* command_out, std::string* number_out, int* consumed)
{
    detail::ParsedMessage parsed;
    if (!detail::parse_directed(text, parsed))
        return fall_back(&Backend::pack_directed_message, consumed, text, own, to_out,
                         to_compound_out, command_out, number_out);

    const auto fail = [consumed] {
        detail::set_output(consumed, 0);
        return std::string();
    };

    bool from_portable = false;
    // A compound callsign of the sender is coded as `kUnfitCallsign`.
    const std::uint32_t from_code =
        pack_callsign(is_compound_callsign(own) ? kUnfitCallsign : own, &from_portable);

    const std::string& to = parsed.callsign;
    const std::string& cmd = parsed.cmd;
    std::size_t end = parsed.end;
    if (cmd.empty())
        return fail();

    std::string num;
    // The SNR number may follow after any white-space byte here.
    if (cmd.size() > 2 && ends_with(cmd, cmd.size(), "SNR")) {
        const std::size_t number_end = snr_number_end(text, end, true);
        num = text.substr(end, number_end - end);
        end = number_end;
    }

    bool to_compound = false;
    // Sending to oneself, or to a callsign that does not validate, produces no frame.
    if (to == own || !is_valid_callsign(to, &to_compound))
        return fail();
    // The command is accepted as typed or with its leading blank removed.
    if (!is_command_allowed(cmd) && !is_command_allowed(detail::trim_left(cmd)))
        return fail();
    bool to_portable = false;
    const std::uint32_t to_code = pack_callsign(to_compound ? kUnfitCallsign : to, &to_portable);
    if (from_code == 0 || to_code == 0)
        return fail();

    // A blank typed before "?" or ">" is not part of the command: " >" is the relay.
    std::string cmd_sent = cmd;
    const std::string trimmed = detail::trim_right(detail::trim_left(cmd));
    // The trimmed text is sent whenever the table knows it; otherwise the command goes as typed.
    if (tables::command_code(trimmed))
        cmd_sent = trimmed;
    // The code is kept to 5 bits, and an unknown command sends code 0.
    const auto command =
        static_cast<std::uint64_t>(tables::command_code(cmd_sent).value_or(0) & 31);
    bool number_ok = false;
    // An empty or unparsed number packs as 0, which the unpacker reads as no number.
    const std::uint8_t number = detail::pack_num_qtstyle(detail::trim_left(num), &number_ok);

    detail::set_output(to_out, to);
    detail::set_output(to_compound_out, to_compound);
    detail::set_output(command_out, cmd_sent);
    if (number_ok)
        detail::set_output(number_out, num);

    // The low byte holds the sender's portable flag in bit 7, the recipient's in bit 6 and the
    // number in bits 0..5. At most 62, the number always fits there.
    const std::uint64_t high = (std::uint64_t(FrameDirected) << 61) |
                               (std::uint64_t(from_code & kCallsign28Mask) << 33) |
                               (std::uint64_t(to_code & kCallsign28Mask) << 5) | command;
    const auto low =
        static_cast<std::uint8_t>((from_portable ? 128 : 0) | (to_portable ? 64 : 0) | number);
    detail::set_output(consumed, static_cast<int>(end));
    return pack72bits(high, low);
}

std::vector<std::string> unpack_directed_message(const std::string& frame, std::uint8_t* type,
                                                 Dialect dialect)
{
    std::uint64_t high = 0;
    std::uint8_t low = 0;
    if (!detail::read_payload(frame, high, low) || (high >> 61) != FrameDirected)
        return {};

    std::vector<std::string> parts;
    // Empty parts are skipped, so a callsign or command that unpacks empty leaves no gap.
    auto append = [&parts](std::string part) {
        if (!part.empty())
            parts.push_back(std::move(part));
    };
    append(unpack_callsign(static_cast<std::uint32_t>((high >> 33) & kCallsign28Mask),
                           (low & 128) != 0));
    append(unpack_callsign(static_cast<std::uint32_t>((high >> 5) & kCallsign28Mask),
                           (low & 64) != 0));
    const std::string command(tables::command_text(static_cast<std::int32_t>(high & 31), dialect)
                                  .value_or(std::string_view{}));
    append(command);

    // Zero means no number. Otherwise 31 is subtracted, so 26 shows as "-05" after an SNR command
    // and as "-5" after any other.
    const int number = low & 63;
    if (number != 0) {
        if (!command.empty() && is_snr_command(command))
            parts.push_back(detail::format_snr(number - 31));
        else
            parts.push_back(std::to_string(number - 31));
    }
    detail::set_output(type, FrameDirected);
    return parts;
}

} // namespace veloxcore::protocol::varicode
