#include "rig/hamlib/FrequencyResolution.h"

namespace frequency_resolution {

std::optional<int> after_first_probe(long long offset)
{
    switch (offset) {
    case -5:
        return -1; // 10 Hz, truncating
    case -15:
        return -2; // 20 Hz, truncating
    case -55:
        return -3; // 100 Hz, truncating
    case 45:
        return 3; // 100 Hz, rounding
    case 5:
        return std::nullopt;
    default:
        return 0;
    }
}

int after_second_probe(bool reads_sixty)
{
    return reads_sixty ? 2 : 1;
}

} // namespace frequency_resolution
