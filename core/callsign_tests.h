#pragma once

#include "core/dialect.h"

#include <string>
#include <vector>

// Classification of callsign texts: plain callsigns, compound callsigns (with a prefix or
// suffix, or "@" group names) and the reserved group callsigns.
namespace veloxcore::protocol::varicode {

// *compound (when not null) tells whether a valid text has the compound form.
bool is_valid_callsign(const std::string& text, bool* compound);
// In the codec's dialect the reserved "@" groups ("@ALLCALL") count as compound too.
bool is_compound_callsign(const std::string& text, Dialect dialect = Dialect::Protocol);
// Whether the text is one of the reserved group callsigns.
bool is_group_allowed(const std::string& text);

// The valid callsigns and group names in free text, in order, leaving out words that
// look like grid locators ("FN30"); a callsign that occurs twice is found twice.
std::vector<std::string> parse_callsigns(const std::string& text);
// The grid locators (four, six or more characters) in free text, in order, except "RR73".
std::vector<std::string> parse_grids(const std::string& text);

namespace detail {

// An upper-case letter next to a digit, in either order.
bool has_letter_digit_pair(const std::string& text);
// One or two letters or digits, a digit, up to three letters, and an optional "/P".
bool has_base_callsign_shape(const std::string& text);
// Optional "@", a head character, then up to 2, 3 and 3 characters with optional slashes
// between the groups; the last byte is a letter or digit.
bool has_compound_callsign_shape(const std::string& text);

} // namespace detail

} // namespace veloxcore::protocol::varicode
