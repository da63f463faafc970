/*
 * Turns two Maidenhead locators into an initial bearing and a distance on an ellipsoid, and
 * formats both for display. vector() trims and upper-cases the locators, validates them, then
 * looks the pair up in a two-level cache keyed first by the "from" locator and then by the "to"
 * locator. On a miss, compute() converts each locator to a point and runs the inverse series in
 * inverse(); near the antipode it uses nearAntipode's spherical form instead. It also marks short
 * distances involving a coarse locator as infinite. The cache and its mutex are function-local
 * statics shared by every caller in the process.
 */
#include "views/Geodesic.h"

#include <QCache>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Geodesic {

namespace {

// Marks "no value": both isValid() methods test for it.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
// Marks "too close to tell"; Distance::toString prints it as "<120" or "<75".
constexpr float infinity = std::numeric_limits<float>::infinity();
constexpr float kmPerMile = 1.609344f;
// Nearer than this with a 4-character locator is too close to tell apart.
constexpr float coarseLimitKm = 120.f;

// The ellipsoid and the constants of the inverse formula, as single-precision
// values.
constexpr float rad = 0.017453292f;
constexpr float twoPi = 6.2831855f;
constexpr float equatorialRadiusM = 6378206.5f;
constexpr float polarRatio = 0.9966099f; // b / a
constexpr float quarterFlattening = 0.00084751844f;
constexpr float halfFlattening = 0.0016950369f;
constexpr float flatteningSquaredBy64 = 1.7957188e-7f;
// Antipodal points are half a meridian apart: the longest geodesic there is
// on this ellipsoid.
constexpr float halfMeridianKm = 20003.8f;

// Used for both the outer and each inner cache. Every insert uses QCache's default cost of 1, so
// this is a count of entries.
constexpr int cacheSize = 100;

struct Point
{
    float latitude;      // degrees, north positive
    // West-positive longitude matches the locator arithmetic in point(), which subtracts from 180.
    float westLongitude; // degrees, west positive
};

bool inRange(QChar c, char low, char high)
{
    return c >= QLatin1Char(low) && c <= QLatin1Char(high);
}

// Expects upper case already; vector() upper-cases before calling. For example, "FN31PR" passes: F
// and N lie in A–R, 3 and 1 are digits, and P and R lie in A–X.
bool isValidLocator(QString const& upper)
{
    auto const n = upper.size();
    if (n != 4 && n != 6 && n != 8 && n != 10 && n != 12)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        auto const c = upper[i];
        bool ok;
        switch (i) {
        case 0:
        case 1:
            ok = inRange(c, 'A', 'R');
            break;
        case 4:
        case 5:
        case 8:
        case 9:
            ok = inRange(c, 'A', 'X');
            break;
        default:
            ok = inRange(c, '0', '9');
            break;
        }
        if (!ok)
            return false;
    }
    return true;
}

Point point(QString const& upper)
{
    // Offset of character i from its zero character: for "FN31", at(0, 'A') is 5 and at(1, 'A') is
    // 13.
    auto const at = [&](int i, char zero) { return float(upper[i].unicode() - zero); };
    // The defaults are subsquare index 12 and extended index 4, a fixed place for coarser
    // locators. Characters past the eighth are never read.
    float const subLon = upper.size() > 4 ? at(4, 'A') : 12.f;
    float const subLat = upper.size() > 4 ? at(5, 'A') : 12.f;
    float const extLon = upper.size() > 6 ? at(6, '0') : 4.f;
    float const extLat = upper.size() > 6 ? at(7, '0') : 4.f;
    Point p;
    // "FN31" traces to latitude 130 + 1 - 90 + 12.5·2.5/60 + 4.5·15/3600 ≈ 41.54. West longitude
    // is 180 - 100 - 6 - 12.5·5/60 - 4.5·30/3600 ≈ 72.92.
    p.latitude = 10.f * at(1, 'A') + at(3, '0') - 90.f + (subLat + 0.5f) * 2.5f / 60.f +
                 (extLat + 0.5f) * 15.f / 3600.f;
    p.westLongitude = 180.f - 20.f * at(0, 'A') - 2.f * at(2, '0') - (subLon + 0.5f) * 5.f / 60.f -
                      (extLon + 0.5f) * 30.f / 3600.f;
    return p;
}

// Within some 40 km of each other's antipode the series below loses all
// precision in single precision (1 - L is a difference of nearly equal
// numbers, and both sin(S) and 1 - L head for 0): the distance is taken on a
// sphere of the half meridian's length instead, within 0.2 % of the
// ellipsoid's there, and the bearing is the great circle's.
constexpr float nearAntipodal = 1e-5f;

Vector nearAntipode(Point const& p1, Point const& p2, float l)
{
    constexpr float pi = twoPi / 2.f;
    // With l = 1 this gives s = π and a distance of exactly halfMeridianKm. Smaller l gives a
    // shorter arc.
    float const s = pi - 2.f * std::asin(std::sqrt(std::max(0.f, 1.f - l)));
    float const lat1 = p1.latitude * rad, lat2 = p2.latitude * rad;
    // Longitudes are west-positive, so p1 minus p2 is how far east p2 lies from p1.
    float const dLonEast = (p1.westLongitude - p2.westLongitude) * rad;
    float const bearing = std::atan2(std::sin(dLonEast) * std::cos(lat2),
                                     std::cos(lat1) * std::sin(lat2) -
                                         std::sin(lat1) * std::cos(lat2) * std::cos(dLonEast));
    float degrees = bearing / rad;
    // Moves bearings from (-180, 0] into (180, 360], keeping the (0, 360] range; 0 becomes 360.
    if (degrees <= 0.f)
        degrees += 360.f;
    return {{degrees}, {halfMeridianKm * s / pi}};
}

Vector inverse(Point const& p1, Point const& p2)
{
    // Points within 0.02° in both coordinates count as the same place and get a zero vector,
    // before any division below.
    if (std::fabs(p1.westLongitude - p2.westLongitude) < 0.02f &&
        std::fabs(p1.latitude - p2.latitude) < 0.02f)
        return {{0.f}, {0.f}};
    // Adding 720 keeps fmod's dividend positive. West longitudes 10 and -170 give fmod(900, 360) =
    // 180, so with latitudes summing to 0 the points are exact antipodes.
    if (std::fabs(std::fmod(p1.westLongitude - p2.westLongitude + 720.f, 360.f) - 180.f) <
            0.000001f &&
        std::fabs(p1.latitude + p2.latitude) < 0.000001f)
        return {{0.f}, {halfMeridianKm}};

    float const dLon = (p2.westLongitude - p1.westLongitude) * rad;
    // Reduced latitudes on the ellipsoid, scaled by the axis ratio before the series.
    float const b1 = std::atan(polarRatio * std::tan(p1.latitude * rad));
    float const b2 = std::atan(polarRatio * std::tan(p2.latitude * rad));
    float const m = (b1 + b2) / 2.f;
    float const h = (b2 - b1) / 2.f;
    float const sinM = std::sin(m), cosM = std::cos(m);
    float const sinH = std::sin(h), cosH = std::cos(h);

    float const sinHalfDLon = std::sin(dLon / 2.f);
    float const l = sinH * sinH + (cosH * cosH - sinM * sinM) * sinHalfDLon * sinHalfDLon;
    // Past this point, u's division by 1 - l would lose all precision, so the spherical form takes
    // over.
    if (1.f - l < nearAntipodal)
        return nearAntipode(p1, p2, l);
    float const cosS = 1.f - 2.f * l;
    float const s = std::acos(cosS);
    float const t = s / std::sin(s);

    float const smch = sinM * cosH;
    float const shcm = sinH * cosM;
    // 1 - l is at least nearAntipodal here.
    float const u = 2.f * smch * smch / (1.f - l);
    float const v = 2.f * shcm * shcm / l;
    float const d = 4.f * t * t;
    float const x = u + v;
    float const y = u - v;
    float const e = -2.f * cosS;
    float const a = -d * e;

    // The series yields metres, so the division by 1000 gives kilometres.
    float const km = equatorialRadiusM * std::sin(s) *
                     (t - quarterFlattening * (t * x - y) +
                      flatteningSquaredBy64 *
                          (x * (a + (t - (a + e) / 2.f) * x) + y * (e * y - 2.f * d) + d * x * y)) /
                     1000.f;

    float const k = -((e * (4.f - x) + 2.f * y) *
                      (halfFlattening * t + flatteningSquaredBy64 * (32.f * t + (a - 20.f * t) * x -
                                                                     2.f * (d + 2.f) * y))) /
                    4.f;
    // k corrects the longitude difference for the ellipsoid before the bearing is taken.
    float const p = std::tan((dLon + k * std::tan(dLon)) / 2.f);
    float const q1 = std::atan2(sinH, cosM * p);
    float const q2 = std::atan2(cosH, sinM * p);
    // z is reduced into [0, 2π). Then 360 - z/rad lands in (0, 360]: a z of 0 reads as 360, due
    // north.
    float z = q2 + twoPi - q1;
    while (z >= twoPi)
        z -= twoPi;
    while (z < 0.f)
        z += twoPi;
    return {{360.f - z / rad}, {km}};
}

Vector compute(QString const& from, QString const& to)
{
    // Identical strings skip the series. Unequal strings naming nearly the same place are caught
    // by inverse's 0.02° test.
    Vector result = from == to ? Vector{{0.f}, {0.f}} : inverse(point(from), point(to));
    // "FN31" to "FN31PR": the first has fewer than 6 characters and the distance is under 120 km,
    // so it becomes infinity, shown as "<120".
    if ((from.size() < 6 || to.size() < 6) && result.distance.kilometres < coarseLimitKm)
        result.distance.kilometres = infinity;
    return result;
}

using InnerCache = QCache<QString, Vector>;

QMutex& cacheMutex()
{
    // A function-local static is initialised once, even with concurrent first calls.
    static QMutex mutex;
    return mutex;
}

QCache<QString, InnerCache>& cache()
{
    // The outer cache owns each inner cache. Evicting one deletes it with all the vectors it
    // holds.
    static QCache<QString, InnerCache> outer{cacheSize};
    return outer;
}

// Rounds halves away from zero.
long long rounded(float value)
{
    return std::llround(value);
}

} // namespace

bool Azimuth::isValid() const
{
    return !std::isnan(degrees);
}

QStringView Azimuth::compass() const
{
    static QString const points[] = {
        QStringLiteral("↑N"), QStringLiteral("↗NE"), QStringLiteral("→E"), QStringLiteral("↘SE"),
        QStringLiteral("↓S"), QStringLiteral("↙SW"), QStringLiteral("←W"), QStringLiteral("↖NW")};
    if (!isValid())
        return {};
    // 350° gives int(372.5/45) = 8, and 8 % 8 = 0, so "↑N". 100° gives int(122.5/45) = 2, so "→E".
    int const index = int((degrees + 22.5f) / 45.f) % 8;
    // Truncation toward zero can yield a negative index for negative degrees: -70 gives -1, and
    // (-1 + 8) % 8 = 7 gives "↖NW".
    return points[(index + 8) % 8];
}

QString Azimuth::toString(bool units) const
{
    if (!isValid())
        return {};
    // Whole degrees: 359.6 shows as "360".
    auto const number = QString::number(rounded(degrees));
    return units ? QStringLiteral("%1°").arg(number) : number;
}

bool Distance::isValid() const
{
    return !std::isnan(kilometres);
}

QString Distance::toString(bool miles, bool units) const
{
    if (!isValid())
        return {};
    QString const unit = miles ? QStringLiteral("mi") : QStringLiteral("km");
    if (std::isinf(kilometres)) {
        auto const limit =
            QString::number(miles ? rounded(coarseLimitKm / kmPerMile) : rounded(coarseLimitKm));
        return units ? QStringLiteral("<%1 %2").arg(limit, unit) : QStringLiteral("<%1").arg(limit);
    }
    // 1000 km with miles becomes 621.37 and rounds to "621".
    auto const number = QString::number(rounded(miles ? kilometres / kmPerMile : kilometres));
    return units ? QStringLiteral("%1 %2").arg(number, unit) : number;
}

Vector vector(QStringView from, QStringView to)
{
    // The lock covers the whole call, computation included, so a second thread waits rather than
    // computing the same pair twice.
    QMutexLocker const lock{&cacheMutex()};
    // Trimming and upper-casing make " fn31 " and "FN31" share one cache entry.
    auto const first = from.trimmed().toString().toUpper();
    auto const second = to.trimmed().toString().toUpper();
    if (!isValidLocator(first) || !isValidLocator(second))
        return {{nan}, {nan}};

    auto& outer = cache();
    // A lookup also marks the entry most recently used, so active "from" locators stay cached.
    auto* inner = outer.object(first);
    if (!inner) {
        inner = new InnerCache{cacheSize};
        outer.insert(first, inner);
    }
    if (auto const* hit = inner->object(second))
        return *hit;
    auto const result = compute(first, second);
    // The cache owns the new Vector. The caller gets its own copy, so a later eviction does not
    // affect it.
    inner->insert(second, new Vector{result});
    return result;
}

} // namespace Geodesic
