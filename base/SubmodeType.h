#pragma once

// Submode numbers: the program's one numbering of the five VELOX submodes, the
// index of the submode table and the number frames and events carry. The message
// codec adds its helpers to the same namespace.
//
// Two other forms are derived from it, never stored beside it: the decoder's bit
// set of submodes to decode (1 Normal, 2 Fast, 4 Turbo, 8 Slow, 16 Ultra) and the
// 0 to 4 position of a submode in per-submode arrays (Normal, Fast, Turbo, Slow,
// Ultra), such as the windows of a decode request.

#include <bit>

namespace Varicode {

enum SubmodeType { Normal = 0, Fast = 1, Turbo = 2, Slow = 4, Ultra = 8 };

inline constexpr int submodeCount = 5;

// Whether a number read from outside (a stored record, a received frame, a
// request) names one of the five submodes; the helpers below need one that does.
constexpr bool isSubmode(int number)
{
    return number == Normal || number == Fast || number == Turbo || number == Slow ||
           number == Ultra;
}

// Both take a number that names a submode.

// 0 to 4: the number's bit length, since the numbers are 0 and the powers of two.
constexpr int submodeIndex(SubmodeType submode)
{
    return std::bit_width(unsigned(submode));
}

// 1, 2, 4, 8 or 16.
constexpr int submodeBit(SubmodeType submode)
{
    return 1 << submodeIndex(submode);
}

// The submode at position 0 to 4 of a per-submode array; `index` must lie in that range.
constexpr SubmodeType submodeAt(int index)
{
    return index == 0 ? Normal : SubmodeType(1 << (index - 1));
}

} // namespace Varicode
