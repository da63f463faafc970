/*
 * Tests the radio helpers: parsing a QVariant of text or number at a decimal scale into whole
 * hertz, parsing signed deltas, formatting MHz text, checking callsign shape, and splitting
 * callsigns into base and prefix. Tables of cases drive the parsers, and each case is checked for
 * both the value and the ok flag. The stream tests build settings-style bytes by hand. They check
 * that a registered frequency list round-trips and that a damaged item count cannot make the
 * reader reserve more room than the bytes could hold.
 */
#include "base/Radio.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>
#include <QVariant>

#include <gtest/gtest.h>

#include <limits>

namespace {

// The C locale uses '.' as the decimal separator, so the parse results don't depend on the
// machine's locale.
QLocale const c_locale = QLocale::c();

// One parse case: the input, the power of ten that turns the number into hertz, the expected hertz
// and the expected ok flag.
struct FrequencyCase
{
    QVariant value;
    int scale;
    Radio::Frequency hz;
    bool ok;
};

TEST(RadioFrequency, ParsesScalesAndRoundsHalvesAwayFromZero)
{
    // Scale 6 means the input is in MHz, so 14.078 × 10^6 = 14078000. 0.0000005 MHz is 0.5 Hz and
    // rounds to 1, and 0.0000025 MHz is 2.5 Hz and rounds to 3, so halves go away from zero rather
    // than to even. Text with a unit, empty text, negative numbers, non-numbers and too-large
    // values all give 0 with ok false.
    FrequencyCase const cases[] = {
        {QString{"14.078"}, 6, 14078000, true},
        {14.078, 6, 14078000, true},
        {QString{"0.0000005"}, 6, 1, true},
        {QString{"0.0000025"}, 6, 3, true},
        {QString{"7078"}, 3, 7078000, true},
        {qulonglong{1843500}, 0, 1843500, true},
        {QString{"14.078 MHz"}, 6, 0, false},
        {QString{""}, 6, 0, false},
        {QString{"-1"}, 6, 0, false},
        {-0.3, 0, 0, false},
        {1e20, 0, 0, false},
        {QString{"18446744073709.551616"}, 6, 0, false}, // 2^64 Hz
        {QString{"nan"}, 6, 0, false},
        {QVariant{}, 6, 0, false},
    };
    for (auto const& c : cases) {
        // ok starts as the opposite of the expected result, so the check fails unless frequency()
        // actually writes the flag.
        bool ok = !c.ok;
        EXPECT_EQ(Radio::frequency(c.value, c.scale, &ok, c_locale), c.hz)
            << c.value.toString().toStdString();
        EXPECT_EQ(ok, c.ok) << c.value.toString().toStdString();
    }
}

// Callers never pass an ok flag: a value out of range must still not wrap round
// into a huge frequency that would go to the rig.
TEST(RadioFrequency, OutOfRangeGivesZeroWithoutOkFlag)
{
    EXPECT_EQ(Radio::frequency(QString{"-14.078"}, 6, nullptr, c_locale), 0u);
    EXPECT_EQ(Radio::frequency(-5.0, 6), 0u);
    EXPECT_EQ(Radio::frequency(1e300, 6), 0u);
    // 99999999999999 MHz is about 10^20 Hz, past the unsigned 64-bit limit of about 1.8 × 10^19.
    // The calls that pass a double omit the locale, so the flag and the locale both have defaults.
    EXPECT_EQ(Radio::frequency(QString{"99999999999999"}, 6, nullptr, c_locale), 0u);
}

TEST(RadioFrequency, UsesTheGivenLocale)
{
    QLocale const german{QLocale::German, QLocale::Germany};
    // The German locale uses a comma for decimals, both when parsing and when formatting.
    EXPECT_EQ(Radio::frequency(QString{"14,078"}, 6, nullptr, german), 14078000u);
    EXPECT_EQ(Radio::frequency_MHz_string(Radio::Frequency{14078000}, german), "14,078000");
}

TEST(RadioFrequencyDelta, SignedRoundingAndRange)
{
    bool ok = false;
    // Deltas are signed and also round halves away from zero, so -0.5 Hz gives -1.
    EXPECT_EQ(Radio::frequency_delta(QString{"-0.0000005"}, 6, &ok, c_locale), -1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Radio::frequency_delta(QString{"-0.0005"}, 6, &ok, c_locale), -500);
    EXPECT_TRUE(ok);
    EXPECT_EQ(Radio::frequency_delta(0, 6, &ok), 0);
    EXPECT_TRUE(ok);
    // -1e19 at scale 0 is below the signed 64-bit minimum of about -9.2 × 10^18, so the parse
    // fails and gives 0.
    EXPECT_EQ(Radio::frequency_delta(-1e19, 0, &ok), 0);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Radio::frequency_delta(QString{"junk"}, 6, &ok, c_locale), 0);
    EXPECT_FALSE(ok);
}

TEST(RadioMHzString, SixDecimalsAndKilohertzGap)
{
    // MHz text always has six decimals, which is hertz precision. The pretty form puts a no-break
    // space between the kHz and Hz digit groups, as in 0.136 000.
    EXPECT_EQ(Radio::frequency_MHz_string(Radio::Frequency{0}, c_locale), "0.000000");
    EXPECT_EQ(Radio::frequency_MHz_string(Radio::Frequency{14078000}, c_locale), "14.078000");
    EXPECT_EQ(Radio::frequency_MHz_string(Radio::FrequencyDelta{-500}, c_locale), "-0.000500");
    EXPECT_EQ(Radio::pretty_frequency_MHz_string(Radio::Frequency{136000}, c_locale),
              QString{"0.136"} + QChar{0x00A0} + "000");
    EXPECT_EQ(Radio::pretty_frequency_MHz_string(Radio::FrequencyDelta{-500}, c_locale),
              QString{"-0.000"} + QChar{0x00A0} + "500");
}

TEST(RadioCallsign, ShapeAndCompound)
{
    // Lower case and an inner space are accepted in "xx 1a". Letters alone and digits alone are
    // both refused.
    EXPECT_TRUE(Radio::is_callsign("K1ABC"));
    EXPECT_TRUE(Radio::is_callsign("xx 1a"));
    EXPECT_FALSE(Radio::is_callsign("ABC"));
    EXPECT_FALSE(Radio::is_callsign("123"));
    // A slash anywhere, even at the start or end, makes a callsign compound.
    EXPECT_TRUE(Radio::is_compound_callsign("K1ABC/"));
    EXPECT_TRUE(Radio::is_compound_callsign("/P"));
    EXPECT_FALSE(Radio::is_compound_callsign("K1ABC"));
}

struct CallsignCase
{
    char const* callsign;
    char const* base;
    char const* prefix;
};

TEST(RadioCallsign, BaseCallsignAndEffectivePrefix)
{
    // base_callsign upper-cases the callsign and keeps the longer side of the first slash, or the
    // right side on a tie. effective_prefix gives the other side as typed, and gives an empty side
    // as empty. It gives the upper-cased base when there is no slash or the suffix is P, QRP or
    // MM.
    CallsignCase const cases[] = {
        {"k1abc", "K1ABC", "K1ABC"},
        {"", "", ""},
        {"G4ABC/P", "G4ABC", "G4ABC"},
        {"G4ABC/X", "G4ABC", "X"},
        {"G4ABC/QRP", "G4ABC", "G4ABC"},
        {"G4ABC/p", "G4ABC", "p"}, // the suffix test is case-sensitive
        {"G4ABC/MM", "G4ABC", "G4ABC"},
        {"VE/G4ABC", "G4ABC", "VE"},
        {"AB1/CD2", "CD2", "AB1"}, // equal lengths: the right part is the base
        {"G4ABC/", "G4ABC", ""},
        {"/G4ABC", "G4ABC", ""},
        {"pa/g4abc/p", "G4ABC/P", "pa"}, // only the first slash splits
    };
    for (auto const& c : cases) {
        EXPECT_EQ(Radio::base_callsign(c.callsign), c.base) << c.callsign;
        EXPECT_EQ(Radio::effective_prefix(c.callsign), c.prefix) << c.callsign;
    }
}

TEST(RadioTypes, RegisteredNames)
{
    Radio::register_types();
    // After register_types, the short and the qualified names of the list type both resolve to the
    // same metatype.
    EXPECT_EQ(QMetaType::fromName("Frequency"), QMetaType::fromType<Radio::Frequency>());
    EXPECT_EQ(QMetaType::fromName("FrequencyDelta"), QMetaType::fromType<Radio::FrequencyDelta>());
    EXPECT_EQ(QMetaType::fromName("Frequencies"), QMetaType::fromType<Radio::Frequencies>());
    EXPECT_EQ(QMetaType::fromName("Radio::Frequencies"), QMetaType::fromType<Radio::Frequencies>());
}

// A stored value as the settings file holds it: the type's name, then the value.
QByteArray storedValue(QByteArray const& name, QByteArray const& value)
{
    QByteArray stored;
    // Written with the Qt 4 stream version: a fixed type id, then the name as a length-prefixed C
    // string. The raw value bytes are appended after them.
    QDataStream out{&stored, QIODevice::WriteOnly};
    out.setVersion(QDataStream::Qt_4_0);
    out << quint32{127} << name.constData();
    return stored + value;
}

QVariant readStored(QByteArray const& stored)
{
    QDataStream in{stored};
    // Reads with the same Qt 4 version, so the name-based header is parsed as it was written.
    in.setVersion(QDataStream::Qt_4_0);
    QVariant value;
    in >> value;
    return value;
}

TEST(RadioTypes, AStoredFrequencyListReadsBackAsWritten)
{
    Radio::register_types();
    // 10'000'000'000 does not fit in 32 bits, so the round trip shows that items keep their 64-bit
    // width.
    Radio::Frequencies const frequencies{7078000, 14078000, 10'000'000'000};
    QByteArray stored;
    {
        QDataStream out{&stored, QIODevice::WriteOnly};
        out.setVersion(QDataStream::Qt_4_0);
        out << QVariant::fromValue(frequencies);
    }
    QVariant const value = readStored(stored);
    // The value read back must carry the Frequencies metatype rather than a generic list.
    ASSERT_EQ(value.metaType(), QMetaType::fromType<Radio::Frequencies>());
    EXPECT_EQ(value.value<Radio::Frequencies>(), frequencies);
}

// Thirty bytes that claim 268 million frequencies. A reader that believes the
// count reserves 2 GiB before it reads the first item, and keeps the room when
// the items are not there: the list's capacity shows what it asked for.
TEST(RadioTypes, ADamagedStoredFrequencyListTakesNoMoreThanItsBytes)
{
    Radio::register_types();
    QByteArray claim;
    // `claim` is only a 4-byte count of 0x10000000 items with nothing after it, and `oneItem` adds
    // a single 8-byte value.
    QDataStream{&claim, QIODevice::WriteOnly} << quint32{0x10000000};
    QByteArray oneItem = claim;
    QDataStream{&oneItem, QIODevice::Append} << quint64{14078000};
    // The 30 bytes are 4 for the id, 4 for the name length, 18 for "QList<qulonglong>" with its
    // terminator, and 4 for the count.
    EXPECT_EQ(storedValue("QList<qulonglong>", claim).size(), 30);

    // Each of the three names that may label the list in a stored file is tried, once with no
    // items and once with one item.
    for (QByteArray const name : {"Frequencies", "Radio::Frequencies", "QList<qulonglong>"}) {
        for (QByteArray const& value : {claim, oneItem}) {
            QVariant const read = readStored(storedValue(name, value));
            // A reader may refuse the value outright. That case passes, since only a list it did
            // return is checked.
            if (!read.isValid())
                continue;
            auto const frequencies = read.value<Radio::Frequencies>();
            EXPECT_TRUE(frequencies.isEmpty()) << name.data();
            // A capacity no larger than the byte count shows the reader did not reserve room for
            // the claimed count.
            EXPECT_LE(frequencies.capacity(), value.size()) << name.data();
        }
        QMetaType const type = QMetaType::fromName(name);
        if (!type.isValid())
            continue;
        // `loaded` starts non-empty so that the check shows the failed load clears it instead of
        // keeping the old items.
        Radio::Frequencies loaded{1, 2};
        QDataStream in{oneItem};
        type.load(in, &loaded);
        // One item against a count of 0x10000000 runs out of bytes, so the stream must report an
        // error.
        EXPECT_NE(in.status(), QDataStream::Ok) << name.data();
        EXPECT_TRUE(loaded.isEmpty()) << name.data();
        EXPECT_LE(loaded.capacity(), oneItem.size()) << name.data();
    }
}

} // namespace
