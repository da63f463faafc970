// Maidenhead locators as received in frames and stored with heard stations,
// through the distance and bearing between them and their texts.
//
// Input: the two locators as UTF-8, separated by the first newline (the
// second is empty without one).

#include "views/Geodesic.h"

#include <QString>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    auto const text = QString::fromUtf8(reinterpret_cast<char const*>(data), qsizetype(size));
    auto const newline = text.indexOf('\n');
    auto const from = newline < 0 ? text : text.left(newline);
    auto const to = newline < 0 ? QString{} : text.mid(newline + 1);

    auto const result = Geodesic::vector(from, to);
    float const km = result.distance.kilometres;
    float const degrees = result.azimuth.degrees;
    // Either both values are missing, or the distance is within half a
    // percent of half a meridian at most (or too near to tell) and the bearing
    // lies on the compass.
    if (std::isnan(km) != std::isnan(degrees))
        std::abort();
    if (!std::isnan(km) &&
        (km < 0.f || (std::isfinite(km) && km > 20104.f) || !(degrees >= 0.f && degrees <= 360.f)))
        std::abort();

    for (bool const miles : {false, true})
        for (bool const units : {false, true})
            result.distance.toString(miles, units);
    result.azimuth.toString(true);
    result.azimuth.compass();
    return 0;
}
