#pragma once

#include <QString>
#include <QStringView>

// Distance and initial bearing between two Maidenhead locators on the Clarke
// 1866 ellipsoid (inverse formula of P. D. Thomas, 1970), in single precision,
// with the texts the call-activity table shows.
//
// A valid locator has 4, 6, 8, 10 or 12 characters in either case: letters A
// to R, digits, letters A to X, digits, letters A to X, digits. Only the first
// eight characters set the point; a 4- or 6-character locator stands for a
// fixed point inside its square or subsquare, not its centre.
//
// vector() caches its results (100 first locators of 100 second locators each,
// least recently used dropped first) under one process-wide mutex: any thread
// may call it.
namespace Geodesic {

// Bearing clockwise from north in degrees, in (0, 360] or exactly 0 for the
// same point; NaN when there is none.
struct Azimuth
{
    float degrees;

    bool isValid() const;
    // The arrow and compass point ("↑N" ... "↖NW"); empty without a value.
    QStringView compass() const;
    // The whole degrees, with "°" when `units`; empty without a value.
    QString toString(bool units) const;
};

// Great-circle distance in kilometres; NaN when there is none, +infinity when
// nearer than 120 km with one locator too coarse to tell how near.
struct Distance
{
    float kilometres;

    bool isValid() const;
    // Whole kilometres or miles with " km" / " mi" when `units`; "<120" or
    // "<75" for the infinite distance; empty without a value.
    QString toString(bool miles, bool units) const;
};

struct Vector
{
    Azimuth azimuth;
    Distance distance;
};

// From `from` to `to`; both values NaN when either locator is invalid.
Vector vector(QStringView from, QStringView to);

} // namespace Geodesic
