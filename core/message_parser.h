#pragma once

#include "core/dialect.h"

#include <cstddef>
#include <string>

// Scanners that recognise the three shapes of a typed line that the frame packers encode:
// a heartbeat or CQ line, a compound line (beginning with a backquote) and a directed line
// (beginning with a callsign). Keywords, commands and grid letters are matched without
// regard to case; the parts copied out keep the case of the text.
namespace veloxcore::protocol::varicode::detail {

struct ParsedMessage
{
    std::string type;     // heartbeat keyword as typed
    std::string grid;     // four-character locator as typed
    std::string callsign; // with its leading "@", if any
    std::string cmd;      // command text, with the white-space byte before it, if any
    std::string num;      // left to the packers
    std::size_t end = 0;  // index just past the last part recognised
};

// The line begins (after white space and an optional "@ALLCALL" or "@HB" prefix) with a
// heartbeat or CQ keyword; fills type, grid when one follows, and end. In the codec's
// dialect keyword and grid are whole words ("CQX" is no CQ, "CQ FN30X" has no grid), the
// grid follows after exactly one white-space byte, and "HB ALT" is no keyword.
bool parse_heartbeat(const std::string& text, ParsedMessage& out,
                     Dialect dialect = Dialect::Protocol);
// "`", an optional "@" and a callsign, then an optional grid and command; fills callsign,
// grid, cmd when present, and end.
bool parse_compound(const std::string& text, ParsedMessage& out);
// A callsign (optionally "@"-prefixed) at the very start, then an optional command; fills
// callsign, cmd (empty without one) and end.
bool parse_directed(const std::string& text, ParsedMessage& out);

// Whether a Maidenhead square ("FN30", letters A to R in either case) begins at position.
bool grid_at(const std::string& text, std::size_t position);

} // namespace veloxcore::protocol::varicode::detail
