#pragma once

#include "core/dialect.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// What the 72 payload bits of a frame mean. The first three bits are the payload type:
//   0 heartbeat / CQ, 1 compound callsign with grid, 2 compound callsign with command
//     (all three: type 3 | 50-bit callsign | 16-bit number | 3-bit extra)
//   3 directed (type 3 | from 28 | to 28 | command 5 | from /P | to /P | number 6)
//   4-7 data (bit 0 set; see data_frames.h)
// Packers turn a typed line into one frame and report how many characters of the line it
// carries; unpackers turn a frame into message parts and give an empty vector for a frame
// that is not of their kind.
namespace veloxcore::protocol::varicode {

enum FrameType : std::uint8_t {
    FrameHeartbeat = 0,
    FrameCompound = 1,
    FrameCompoundDirected = 2,
    FrameDirected = 3,
    FrameData = 4,           // Huffman code (the type's last bit belongs to the payload)
    FrameDataCompressed = 6, // Tessel code
};

// Compound-frame number of a command: nusergrid + the command byte.
inline constexpr std::uint16_t nusergrid = 32410;

struct MessageInfo;
using MessageFrames = std::vector<std::pair<std::string, int>>;

// Replacement packers consulted when a line does not parse. None is installed by the
// program; the slots exist so that an embedding can extend the vocabulary.
struct Backend
{
    std::function<std::string(const std::string&, const std::string&, int*)> pack_heartbeat_message;
    std::function<std::vector<std::string>(const std::string&, std::uint8_t*, bool*, std::uint8_t*)>
        unpack_heartbeat_message;
    std::function<std::string(const std::string&, int*)> pack_compound_message;
    std::function<std::vector<std::string>(const std::string&, std::uint8_t*, std::uint16_t*,
                                           std::uint8_t*)>
        unpack_compound_message;
    std::function<std::string(const std::string&, std::uint8_t, std::uint16_t, std::uint8_t)>
        pack_compound_frame;
    std::function<std::vector<std::string>(const std::string&, std::uint8_t*, std::uint16_t*,
                                           std::uint8_t*)>
        unpack_compound_frame;
    std::function<std::string(const std::string&, const std::string&, std::string*, bool*,
                              std::string*, std::string*, int*)>
        pack_directed_message;
    std::function<std::vector<std::string>(const std::string&, std::uint8_t*)>
        unpack_directed_message;
    std::function<std::string(const std::string&, int*)> pack_data_message;
    std::function<std::string(const std::string&)> unpack_data_message;
    std::function<std::string(const std::string&, int*)> pack_fast_data_message;
    std::function<std::string(const std::string&)> unpack_fast_data_message;
    std::function<MessageFrames(const std::string&, const std::string&, const std::string&,
                                const std::string&, bool, bool, int, MessageInfo*)>
        build_message_frames;
};

void set_backend(const Backend& backend);

// Types 0 to 2 with an extra of 0 to 7; anything else, or a callsign the 50-bit code
// cannot carry, gives an empty text.
std::string pack_compound_frame(const std::string& callsign, std::uint8_t type,
                                std::uint16_t number, std::uint8_t extra);
// {callsign, ""}; the outputs are written only for a compound frame.
std::vector<std::string> unpack_compound_frame(const std::string& frame, std::uint8_t* type,
                                               std::uint16_t* number, std::uint8_t* extra);

// A heartbeat or CQ line ("CQ DX FN30", "@HB HEARTBEAT") from callsign. *consumed counts
// the keyword and grid only, so that text after them is framed separately; it is 0 when no
// frame is made. The dialect chooses how the line is read (detail::parse_heartbeat).
std::string pack_heartbeat_message(const std::string& text, const std::string& callsign,
                                   int* consumed, Dialect dialect = Dialect::Protocol);
// {callsign, "", grid}.
std::vector<std::string> unpack_heartbeat_message(const std::string& frame, std::uint8_t* type,
                                                  bool* cq, std::uint8_t* extra);

// A compound line ("`Q1ABC/P FN30", "`QA/Q1ABC SNR -12"). *consumed is 0 when no frame is
// made.
std::string pack_compound_message(const std::string& text, int* consumed);
// {callsign, "", then " " + grid for numbers up to nbasegrid, or from nusergrid to
// nmaxgrid - 1 the command of the low byte of number - nusergrid and, for SNR commands, its
// number; no further part for the other numbers}. In the codec's dialect commands are named
// as tables::command_text names them there, and a command byte that names no command still
// gives its (empty) part.
std::vector<std::string> unpack_compound_message(const std::string& frame, std::uint8_t* type,
                                                 std::uint16_t* number, std::uint8_t* extra,
                                                 Dialect dialect = Dialect::Protocol);

// A directed line ("Q2XYZ SNR? ...") from own. A compound recipient is sent as "<....>"
// and reported through *to_compound. The command is reported as it stands in the command
// table: without the blank before it when that form is the table's (" ?" is "?"). The
// outputs are written only when a frame is made.
std::string pack_directed_message(const std::string& text, const std::string& own, std::string* to,
                                  bool* to_compound, std::string* command, std::string* number,
                                  int* consumed);
// {from, to, command [, number]}; in the codec's dialect commands are named as
// tables::command_text names them there.
std::vector<std::string> unpack_directed_message(const std::string& frame, std::uint8_t* type,
                                                 Dialect dialect = Dialect::Protocol);

namespace detail {

// The payload of a frame text: at least 12 characters, no space anywhere, the first 12 in
// the frame alphabet.
bool read_payload(const std::string& frame, std::uint64_t& high, std::uint8_t& low);

} // namespace detail

} // namespace veloxcore::protocol::varicode
