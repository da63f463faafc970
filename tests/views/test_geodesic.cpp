#include "views/Geodesic.h"

#include "tests/support/QtPrinters.h"

#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace {

// An independent reckoning in double precision on a sphere, for the point a
// locator stands for: the square's point 0.5396° north and 1.0792° east of
// its south-west corner, the subsquare's 67.5" north and 135" east, the
// extended square's 7.5" north and 15" east.
struct LatLon
{
    double lat;
    double lon; // east positive
};

LatLon locatorPoint(QString const& locator)
{
    auto const g = locator.toUpper();
    auto const c = [&](int i) { return g[i].unicode(); };
    double const subLon = g.size() >= 6 ? c(4) - 'A' : 12;
    double const subLat = g.size() >= 6 ? c(5) - 'A' : 12;
    double const extLon = g.size() >= 8 ? c(6) - '0' : 4;
    double const extLat = g.size() >= 8 ? c(7) - '0' : 4;
    double const lon = -180. + 20. * (c(0) - 'A') + 2. * (c(2) - '0') + (subLon + 0.5) * 5. / 60. +
                       (extLon + 0.5) * 30. / 3600.;
    double const lat = -90. + 10. * (c(1) - 'A') + (c(3) - '0') + (subLat + 0.5) * 2.5 / 60. +
                       (extLat + 0.5) * 15. / 3600.;
    return {lat, lon};
}

struct GreatCircle
{
    double km;
    double bearing; // degrees clockwise from north, [0, 360)
};

GreatCircle greatCircle(LatLon a, LatLon b)
{
    constexpr double meanRadiusKm = 6371.0088;
    constexpr double toRad = std::numbers::pi / 180.;
    double const p1 = a.lat * toRad, p2 = b.lat * toRad;
    double const dl = (b.lon - a.lon) * toRad;
    double const h = std::pow(std::sin((p2 - p1) / 2), 2) +
                     std::cos(p1) * std::cos(p2) * std::pow(std::sin(dl / 2), 2);
    double const km = 2 * meanRadiusKm * std::asin(std::sqrt(h));
    double bearing =
        std::atan2(std::sin(dl) * std::cos(p2),
                   std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl)) /
        toRad;
    return {km, std::fmod(bearing + 360., 360.)};
}

double angleBetween(double a, double b)
{
    double const d = std::fabs(std::fmod(a - b + 540., 360.) - 180.);
    return d;
}

TEST(Geodesic, DistancesAndBearingsAgreeWithAGreatCircleWithinHalfAPercent)
{
    struct Case
    {
        char const* from;
        char const* to;
    };
    Case const cases[] = {
        {"FN31pr", "JO62qm"}, // New England to Berlin
        {"JO62qm", "FN31pr"},
        {"IO91wm", "PM95vq"}, // London to Tokyo
        {"QF56od", "IO91wm"}, // Sydney to London
        {"FN20", "FN42"},
        {"KP20le", "KG33xj"}, // Helsinki to Johannesburg, almost due south
        {"GG66ra", "RE78ir"}, // South of the equator, east to west
        {"CM87wj", "QF22le"}, // San Francisco to Melbourne
        {"JJ00aa", "AJ09ax"}, // across the date line on the equator
        {"FN31pr", "QE68dq"}, // New England to its near antipode
        {"JO62qm", "RE67ll"}, // Berlin to near its antipode
        {"IO91wm", "RE68tq"}, // London to near its antipode, 3° away
        {"AR00aa", "RA09xx"}, // from the north-west corner of the grid to the south-east
        {"JI98", "AJ91"},     // near antipodes on the equator, 0.1° apart
        {"HM01", "QF08"},
        {"PE46oe99", "GN43os76"}, // a few km from each other's antipode
        {"IK51ux58", "RH58ua41"},
        {"HO42ef82", "QD47es87"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 -> %2").arg(c.from, c.to).toStdString());
        auto const result =
            Geodesic::vector(QString::fromLatin1(c.from), QString::fromLatin1(c.to));
        auto const expected = greatCircle(locatorPoint(c.from), locatorPoint(c.to));
        ASSERT_TRUE(std::isfinite(result.distance.kilometres));
        EXPECT_NEAR(result.distance.kilometres, expected.km, expected.km * 0.005);
        EXPECT_LE(angleBetween(result.azimuth.degrees, expected.bearing), 360. * 0.005)
            << result.azimuth.degrees << " against " << expected.bearing;
    }
}

TEST(Geodesic, AntipodalPointsAreHalfAMeridianApart)
{
    // The points of these two 8-character locators lie 0.0229° north and
    // south of the equator, 180° apart.
    for (auto const& [from, to] :
         {std::pair{u"JJ00aa00", u"AI09aw09"}, {u"AI09aw09", u"JJ00aa00"}}) {
        auto const result = Geodesic::vector(from, to);
        EXPECT_NEAR(result.distance.kilometres, 20003.8f, 1.f);
        EXPECT_EQ(result.distance.toString(false, true), "20004 km");
    }
}

TEST(Geodesic, LocatorVectors)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        char16_t const* from;
        char16_t const* to;
        float azimuth;  // NaN: none
        float distance; // NaN: none
        char const* km; // with units
        char const* mi; // with units
        char const* bareKm;
    };
    float const inf = std::numeric_limits<float>::infinity();
    Case const cases[] = {
        {u"FN31p", u"FN31", nan, nan, "", "", ""},
        {u"SN31", u"FN31", nan, nan, "", "", ""},
        {u"FNA1", u"FN31", nan, nan, "", "", ""},
        {u"FN31", u"FN31pr1", nan, nan, "", "", ""},
        {u"FN31", u"fn31", 0.f, inf, "<120 km", "<75 mi", "<120"},
        {u" FN31pr ", u"FN31PR", 0.f, 0.f, "0 km", "0 mi", "0"},
        {u"FN31pr00", u"FN31pr21", 0.f, 0.f, "0 km", "0 mi", "0"},
        {u"FN31pr00aa00", u"FN31pr00xx99", 0.f, 0.f, "0 km", "0 mi", "0"},
    };
    for (auto const& c : cases) {
        auto const from = QString::fromUtf16(c.from), to = QString::fromUtf16(c.to);
        SCOPED_TRACE((from + " -> " + to).toStdString());
        auto const result = Geodesic::vector(from, to);
        if (std::isnan(c.azimuth)) {
            EXPECT_TRUE(std::isnan(result.azimuth.degrees));
            EXPECT_TRUE(result.azimuth.compass().isEmpty());
            EXPECT_EQ(result.azimuth.toString(true), "");
        } else {
            EXPECT_EQ(result.azimuth.degrees, c.azimuth);
            EXPECT_EQ(result.azimuth.toString(true), "0°");
            EXPECT_EQ(result.azimuth.compass(), u"↑N");
        }
        if (std::isnan(c.distance))
            EXPECT_TRUE(std::isnan(result.distance.kilometres));
        else
            EXPECT_EQ(result.distance.kilometres, c.distance);
        EXPECT_EQ(result.distance.toString(false, true), QString::fromUtf8(c.km));
        EXPECT_EQ(result.distance.toString(true, true), QString::fromUtf8(c.mi));
        EXPECT_EQ(result.distance.toString(false, false), QString::fromUtf8(c.bareKm));
    }
}

TEST(Geodesic, ACoarseLocatorHidesOnlyDistancesUnder120Km)
{
    // FN31pr to FN31pq is a few km; FN31 to FN42 well over 120 km.
    EXPECT_TRUE(std::isinf(Geodesic::vector(u"FN31", u"FN31pq").distance.kilometres));
    EXPECT_EQ(Geodesic::vector(u"FN31pq", u"FN31").distance.toString(false, true), "<120 km");
    auto const near = Geodesic::vector(u"FN31pr", u"FN31pq").distance;
    EXPECT_TRUE(std::isfinite(near.kilometres));
    EXPECT_GT(near.kilometres, 0.f);
    EXPECT_TRUE(std::isfinite(Geodesic::vector(u"FN31", u"FN42").distance.kilometres));
}

TEST(Geodesic, CaseAndWhiteSpaceDoNotChangeTheResult)
{
    auto const upper = Geodesic::vector(u"FN31", u"JO62QM");
    auto const lower = Geodesic::vector(u"fn31", u" jo62qm");
    EXPECT_EQ(upper.distance.kilometres, lower.distance.kilometres);
    EXPECT_EQ(upper.azimuth.degrees, lower.azimuth.degrees);
}

TEST(Geodesic, Texts)
{
    struct AzimuthCase
    {
        float degrees;
        char const* text;
        char16_t const* compass;
    };
    AzimuthCase const azimuths[] = {
        {359.6f, "360°", u"↑N"},  {22.4f, "22°", u"↑N"},   {22.5f, "23°", u"↗NE"},
        {90.f, "90°", u"→E"},     {135.f, "135°", u"↘SE"}, {180.f, "180°", u"↓S"},
        {225.f, "225°", u"↙SW"},  {270.f, "270°", u"←W"},  {315.f, "315°", u"↖NW"},
        {337.4f, "337°", u"↖NW"}, {337.5f, "338°", u"↑N"},
    };
    for (auto const& a : azimuths) {
        Geodesic::Azimuth const azimuth{a.degrees};
        EXPECT_EQ(azimuth.toString(true), QString::fromUtf8(a.text)) << a.degrees;
        EXPECT_EQ(azimuth.compass(), QStringView{a.compass}) << a.degrees;
    }
    EXPECT_EQ(Geodesic::Azimuth{12.5f}.toString(false), "13");

    Geodesic::Distance const thousand{1000.f};
    EXPECT_EQ(thousand.toString(false, true), "1000 km");
    EXPECT_EQ(thousand.toString(true, true), "621 mi");
    EXPECT_EQ(thousand.toString(true, false), "621");
    EXPECT_EQ(Geodesic::Distance{99.5f}.toString(false, false), "100");
    EXPECT_EQ((Geodesic::Distance{std::numeric_limits<float>::infinity()}.toString(true, false)),
              "<75");
}

} // namespace
