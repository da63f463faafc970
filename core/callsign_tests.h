#pragma once

#include <string>

// Classification of callsign texts: plain callsigns, compound callsigns (with a prefix or
// suffix, or "@" group names) and the reserved group callsigns.
namespace veloxcore::protocol::varicode {

// *compound (when not null) tells whether a valid text has the compound form.
bool is_valid_callsign(const std::string& text, bool* compound);
bool is_compound_callsign(const std::string& text);
// Whether the text is one of the reserved group callsigns.
bool is_group_allowed(const std::string& text);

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
