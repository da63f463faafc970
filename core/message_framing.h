#pragma once

#include "core/frame_layouts.h"

#include <string>

// Cutting one typed line into the frames that carry it on the air.
namespace veloxcore::protocol::varicode {

// Filled when a directed frame is built; left as the caller set it otherwise.
struct MessageInfo
{
    std::string to;
    std::string command;
    std::string number;
};

// Frame flag bits of a framed line.
enum FrameBits : int {
    FirstFrame = 1,
    LastFrame = 2,
    FastDataFrame = 4,
};

// The frames of one typed line in transmission order, each with its frame bits. The line
// and the callsigns are taken in capitals, and a character that no frame can carry goes as
// "?". Empty for an empty line (after a leading "mycall:") when no callsign is selected,
// and when a compound recipient cannot be carried: the rest would go out addressed to nobody.
//
// selected_call is put in front of a line that does not address anyone, and an empty line
// becomes selected_call and a blank, a call of that station; force_identify puts
// "mycall: " in front of free text that does not name the sender; force_data sends
// everything as (fast) data; a submode other than 0 uses fast-data frames for free text.
// In the codec's dialect heartbeat lines are read as whole words (detail::parse_heartbeat),
// and the bytes are Latin-1 characters whose checksum is taken over their UTF-8 form.
MessageFrames build_message_frames(const std::string& mycall, const std::string& mygrid,
                                   const std::string& selected_call, const std::string& text,
                                   bool force_identify, bool force_data, int submode,
                                   MessageInfo* info, Dialect dialect = Dialect::Protocol);

} // namespace veloxcore::protocol::varicode
