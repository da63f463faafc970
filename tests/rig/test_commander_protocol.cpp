// DXLab Suite Commander's tagged texts: commands as bytes, frequency texts in
// the user's locale both ways, mode names, and replies read from whatever
// bytes have arrived.

#include "rig/dxlab/CommanderProtocol.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace protocol = CommanderProtocol;

namespace {

// Fixed locales, so that no result depends on the machine's own. English groups with commas and
// uses a dot for decimals, German the other way round, and French has the non-ASCII group
// separator that the byte counts below rely on.
QLocale const english{QLocale::English, QLocale::UnitedStates};
QLocale const german{QLocale::German, QLocale::Germany};
QLocale const french{QLocale::French, QLocale::France};

} // namespace

// Each tag's number counts the bytes that follow it. "CmdSplit" is 8 bytes and the field
// "<1:3>off" is 5 + 3 = 8, so the parameters tag reads 8. For CmdSetFreq, "<xcvrfreq:10>" is 13
// bytes and the value 10, so the parameters tag reads 23.
TEST(CommanderProtocol, CommandsAreTaggedFieldsCountedInBytes)
{
    EXPECT_EQ(protocol::frequency_query, "<command:10>CmdGetFreq<parameters:0>");
    EXPECT_EQ(protocol::tx_query, "<command:9>CmdSendTx<parameters:0>");
    EXPECT_EQ(protocol::command("CmdSplit", protocol::field("1", "off")),
              "<command:8>CmdSplit<parameters:8><1:3>off");
    EXPECT_EQ(
        protocol::command(
            "CmdSetFreq",
            protocol::field("xcvrfreq", protocol::frequency_text(14074000, english).toUtf8())),
        "<command:10>CmdSetFreq<parameters:23><xcvrfreq:10>14,074.000");

    // A group separator outside ASCII: ten characters, twelve bytes.
    auto const text = protocol::frequency_text(14074000, french).toUtf8();
    // The size is asserted first so that the next check means something: it compares against
    // "<xcvrfreq:12>", and a field that counted characters rather than bytes would write 10.
    ASSERT_EQ(text.size(), 12);
    EXPECT_EQ(protocol::field("xcvrfreq", text), "<xcvrfreq:12>" + text);
}

// The text is the frequency in kilohertz with three decimals, padded on the left to ten
// characters. " 7,074.000" is nine characters plus one space, and the C locale's ungrouped
// "1840.000" gets two. The width is only a minimum: 10,368,100.000 takes fourteen.
TEST(CommanderProtocol, FrequencyTextsFollowTheLocale)
{
    EXPECT_EQ(protocol::frequency_text(14074000, english), "14,074.000");
    EXPECT_EQ(protocol::frequency_text(7074000, english), " 7,074.000");
    EXPECT_EQ(protocol::frequency_text(14074000, german), "14.074,000");
    EXPECT_EQ(protocol::frequency_text(1840000, QLocale::c()), "  1840.000");
    EXPECT_EQ(protocol::frequency_text(10368100000, english), "10,368,100.000");
}

// A reading is a whole number of hertz or nothing. The German locale also takes the English text.
// Negative, non-numeric, infinite and NaN texts are refused. So is 18446744073709551.616 kHz,
// which is 2^64 Hz, one past the largest 64-bit unsigned value.
TEST(CommanderProtocol, FrequencyTextsAreReadInTheLocaleOrElseInTheCLocale)
{
    struct Case
    {
        char const* text;
        QLocale locale;
        std::optional<Radio::Frequency> hz;
    };
    Case const cases[] = {
        {"14,074.000", english, 14074000},
        {" 7,074.000", english, 7074000},
        {"14.074,000", german, 14074000},
        {"14,074.000", german, 14074000}, // as an English Commander writes it
        {"14074.055", QLocale::c(), 14074055},
        {"10,368,100.000", english, 10368100000},
        {"14\xEF\xBF\xBD"
         "074,000",
         german, 14074000}, // a separator that was not UTF-8
        {"", english, std::nullopt},
        {"abc", english, std::nullopt},
        {"-5", english, std::nullopt},
        {"1e30", QLocale::c(), std::nullopt},
        {"18446744073709551.616", QLocale::c(), std::nullopt},
        {"nan", QLocale::c(), std::nullopt},
        {"inf", QLocale::c(), std::nullopt},
    };
    for (auto const& c : cases)
        EXPECT_EQ(protocol::read_frequency(QString::fromUtf8(c.text), c.locale), c.hz)
            << c.text << " in " << c.locale.name().toStdString();

    // The round trip runs in every locale, including French's non-ASCII separator and the
    // ungrouped C locale. The last digit of 14074055 checks that the three decimals carry the
    // hertz.
    for (auto const& locale : {english, german, french, QLocale::c()})
        EXPECT_EQ(protocol::read_frequency(protocol::frequency_text(14074055, locale), locale),
                  14074055u)
            << locale.name().toStdString();
}

// Sending is total: DIG_FM shares "FM", and UNK or a value outside the enum falls back to "USB".
TEST(CommanderProtocol, ModeNames)
{
    using M = Transceiver::MODE;
    struct Sent
    {
        M mode;
        char const* name;
    };
    for (auto const& s :
         {Sent{M::CW, "CW"}, Sent{M::CW_R, "CW-R"}, Sent{M::USB, "USB"}, Sent{M::LSB, "LSB"},
          Sent{M::FSK, "RTTY"}, Sent{M::FSK_R, "RTTY-R"}, Sent{M::DIG_U, "DATA-U"},
          Sent{M::DIG_L, "DATA-L"}, Sent{M::AM, "AM"}, Sent{M::FM, "FM"}, Sent{M::DIG_FM, "FM"},
          Sent{M::UNK, "USB"}, Sent{static_cast<M>(42), "USB"}})
        EXPECT_EQ(protocol::mode_name(s.mode), s.name) << s.mode;

    // Reading accepts several spellings for one mode: "PKT", "Data-L" and "DIGL" all give DIG_L,
    // and "WBFM" gives FM. Matching is case-sensitive, so "usb" and the empty name give no mode.
    struct Received
    {
        char const* name;
        std::optional<M> mode;
    };
    for (auto const& r :
         {Received{"AM", M::AM}, Received{"WBFM", M::FM}, Received{"PKT", M::DIG_L},
          Received{"Data-L", M::DIG_L}, Received{"DIGL", M::DIG_L}, Received{"PKT-R", M::DIG_U},
          Received{"Data-U", M::DIG_U}, Received{"DIGU", M::DIG_U}, Received{"RTTY-R", M::FSK_R},
          Received{"usb", std::nullopt}, Received{"", std::nullopt}})
        EXPECT_EQ(protocol::mode_from_name(r.name), r.mode) << r.name;
}

// A reply is waited for only while its first tag carries a usable length that the bytes have not
// yet covered. A missing, empty or negative length, or bytes that are not a tag at all, count as
// complete at once. Once the bytes exceed max_reply_size, the reply counts as complete whatever
// its tag claims, so an absurd length like 99999 cannot stall the read.
TEST(CommanderProtocol, RepliesAreReadOnlyWithinTheBytesThatArrived)
{
    struct Case
    {
        QByteArray bytes;
        bool complete;
    };
    Case const cases[] = {
        {"", false},
        {"<CmdFr", false},
        {"<CmdFreq:10", false},
        {"<CmdFreq:10>14,07", false},
        {"<CmdFreq:10>14,074.000", true},
        {"<CmdFreq:10>14,074.000<extra", true},
        {"<CmdSplit:2>ON", true},
        {"<CmdSplit:>ON", true},   // no length to wait for
        {"<CmdSplit>ON", true},    // nor here
        {"<CmdSplit:-3>ON", true}, // nor here
        {"garbage", true},         // not a reply: shown as it is
        {"<CmdMode:99999>USB", false},
        {"<CmdMode:99999>" + QByteArray(protocol::max_reply_size, 'x'), true},
        {"<" + QByteArray(protocol::max_reply_size, 'x'), true},
    };
    for (auto const& c : cases)
        EXPECT_EQ(protocol::reply_complete(c.bytes), c.complete) << c.bytes.left(40).toStdString();

    // The tag must match exactly, including case: "CmdTXFreq" and "cmdfreq" give no value. Text
    // without any tag is returned whole by value().
    EXPECT_EQ(protocol::tagged_value("<CmdFreq:10>14,074.000", protocol::frequency_tag),
              "14,074.000");
    EXPECT_EQ(protocol::tagged_value("<CmdTXFreq:10>14,074.000", protocol::frequency_tag),
              std::nullopt);
    EXPECT_EQ(protocol::tagged_value("<cmdfreq:10>14,074.000", protocol::frequency_tag),
              std::nullopt);
    EXPECT_EQ(protocol::value("no tag at all"), "no tag at all");
}
