/*
 * Turns variant values into whole Hz through one range-checked template shared by the unsigned and
 * signed types, formats Hz as megahertz text, and classifies callsigns by splitting compound ones
 * at their first slash.
 */
#include "base/Radio.h"

#include "base/ListStreamReader.h"

#include <QChar>
#include <QRegularExpression>

#include <cmath>

namespace Radio {
namespace {

// A digit next to a letter, in either order, somewhere in the text.
QRegularExpression const callsign_shape{R"(\d[[:alpha:]]|[[:alpha:]]\d)"};

// Suffixes that only mark the kind of operation (portable, mobile, QRP, ...).
QRegularExpression const short_suffix{R"(\A([0-9AMPQR]|QRP|F[DF]|[AM]M|L[HT]|LGT)\z)"};

// 2^63 and 2^64 are exact doubles; every double below them fits the integer type.
constexpr double two_to_63 = 9223372036854775808.0;
constexpr double two_to_64 = 18446744073709551616.0;

double to_double(QVariant const& value, bool* converted, QLocale const& locale)
{
    // Only a string is read with the given locale, so "14,078" is 14.078 in a German locale; other
    // types use QVariant's own conversion.
    if (value.typeId() == QMetaType::QString)
        return locale.toDouble(value.toString(), converted);
    return value.toDouble(converted);
}

// Scales to Hz and rounds halves away from zero; anything outside [lower, upper)
// (NaN included) is refused rather than wrapped into a wild integer that could end
// up as a rig frequency.
template <typename Hz>
Hz to_hz(QVariant const& value, int scale, bool* ok, QLocale const& locale, double lower,
         double upper)
{
    bool converted = false;
    double const product = to_double(value, &converted, locale) * std::pow(10.0, scale);
    double const rounded = std::round(product);
    // The lower bound is checked on the unrounded product, the upper on the rounded one: with
    // lower 0, -0.4 is refused although it rounds to 0, and a product rounding up to 2^64 is
    // refused because that integer does not fit; NaN fails both comparisons. For example "14.078"
    // with scale 6 gives 14078000.
    bool const in_range = converted && product >= lower && rounded < upper;
    if (ok)
        *ok = in_range;
    return in_range ? static_cast<Hz>(rounded) : Hz{};
}

QString MHz_string(double hz, QLocale const& locale)
{
    return locale.toString(hz / 1e6, 'f', 6);
}

QString with_kHz_gap(QString text)
{
    // Six decimals are always present, so the space lands between the kHz and Hz digits:
    // "14.078000" becomes "14.078 000".
    return text.insert(text.size() - 3, QChar{0x00A0});
}

struct CallsignParts
{
    QString left;
    QString right;
};

CallsignParts split_at_first_slash(QString const& callsign)
{
    auto const slash = callsign.indexOf('/');
    return {callsign.left(slash), callsign.mid(slash + 1)};
}

} // namespace

void register_types()
{
    qRegisterMetaType<Frequency>("Frequency");
    qRegisterMetaType<FrequencyDelta>("FrequencyDelta");
    qRegisterMetaType<Frequencies>("Frequencies");
    // Registered under the namespaced name as well, so a type name spelled with Radio:: also
    // resolves.
    qRegisterMetaType<Frequencies>("Radio::Frequencies");
}

Frequency frequency(QVariant const& value, int scale, bool* ok, QLocale const& locale)
{
    return to_hz<Frequency>(value, scale, ok, locale, 0.0, two_to_64);
}

FrequencyDelta frequency_delta(QVariant const& value, int scale, bool* ok, QLocale const& locale)
{
    return to_hz<FrequencyDelta>(value, scale, ok, locale, -two_to_63, two_to_63);
}

QDataStream& operator>>(QDataStream& in, Frequencies& frequencies)
{
    return read_list(in, frequencies);
}

QString frequency_MHz_string(Frequency f, QLocale const& locale)
{
    return MHz_string(static_cast<double>(f), locale);
}

QString frequency_MHz_string(FrequencyDelta d, QLocale const& locale)
{
    return MHz_string(static_cast<double>(d), locale);
}

QString pretty_frequency_MHz_string(Frequency f, QLocale const& locale)
{
    return with_kHz_gap(frequency_MHz_string(f, locale));
}

QString pretty_frequency_MHz_string(FrequencyDelta d, QLocale const& locale)
{
    return with_kHz_gap(frequency_MHz_string(d, locale));
}

bool is_callsign(QString const& callsign)
{
    return callsign_shape.match(callsign).hasMatch();
}

bool is_compound_callsign(QString const& callsign)
{
    return callsign.contains('/');
}

QString base_callsign(QString callsign)
{
    if (!is_compound_callsign(callsign))
        return callsign.toUpper();
    auto const parts = split_at_first_slash(callsign);
    // "G4ABC/P" gives "G4ABC" and "VK9/G4ABC" gives "G4ABC"; with equal lengths the comparison
    // picks the right part.
    return (parts.left.size() > parts.right.size() ? parts.left : parts.right).toUpper();
}

QString effective_prefix(QString callsign)
{
    if (!is_compound_callsign(callsign))
        return callsign.toUpper();
    auto const parts = split_at_first_slash(callsign);
    // A shorter right part is the prefix unless it is an operating suffix: "G4ABC/P" gives
    // "G4ABC", "G4ABC/VK9" gives "VK9"; otherwise the left part, as "VK9/G4ABC" gives "VK9".
    if (parts.right.size() < parts.left.size())
        return short_suffix.match(parts.right).hasMatch() ? parts.left : parts.right;
    return parts.left;
}

} // namespace Radio
