// Bit lists, base-41 text and the 12-character frame text.

#include "codec/Varicode.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <random>

using namespace Varicode;

TEST(BitLists, IntToBitsAndBack)
{
    // intToBits writes the most significant bit first at the given width. A value wider than the
    // width keeps all its bits, so 300 at width 4 gives nine bits.
    EXPECT_EQ(intToBits(5, 8), strToBits("00000101"));
    EXPECT_EQ(intToBits(0, 3), strToBits("000"));
    EXPECT_TRUE(intToBits(0, 0).isEmpty());
    EXPECT_EQ(intToBits(300, 4), strToBits("100101100"));
    std::mt19937_64 random(7);
    for (int i = 0; i < 200; ++i) {
        // Shifting by i % 64 varies the value's size while the widths run from 0 to 69. The round
        // trip therefore covers widths both below and above the value's bit count.
        const quint64 value = random() >> (i % 64);
        const int width = i % 70;
        EXPECT_EQ(bitsToInt(intToBits(value, width)), value);
    }
    EXPECT_EQ(bitsToInt(QList<bool>{}), 0u);
    const QList<bool> bits = strToBits("0110");
    // The iterator form reads a count of bits from a start position: bits 1 and 2 of 0110 are 11,
    // which is 3.
    EXPECT_EQ(bitsToInt(bits.cbegin() + 1, 2), 3u);
    EXPECT_EQ(bitsToInt(bits.cbegin(), 0), 0u);
}

TEST(BitLists, TextsBytesAndLists)
{
    // The 'x' reads as 0. In bytesToBits the byte 2 also reads as false.
    EXPECT_EQ(strToBits("1x01"), (QList<bool>{true, false, false, true}));
    EXPECT_EQ(bitsToStr({true, false, true}), "101");
    char bytes[] = {1, 0, 2, 1};
    EXPECT_EQ(bytesToBits(bytes, 4), (QList<bool>{true, false, false, true}));
    // A negative length gives an empty list.
    EXPECT_TRUE(bytesToBits(bytes, -1).isEmpty());
    QList<QList<bool>> lists = {{true}, {}, {false, true}};
    EXPECT_EQ(bitsListToBits(lists), (QList<bool>{true, false, true}));
}

TEST(Base41, SixteenAndThirtyTwoBits)
{
    // Three base-41 characters hold 16 bits because 41^3 = 68921 > 65535. 1681 = 41^2 gives "100",
    // so the first character is the most significant digit.
    EXPECT_EQ(pack16bits(0), "000");
    EXPECT_EQ(pack16bits(1681), "100");
    EXPECT_EQ(pack16bits(65535), ".?H");
    EXPECT_EQ(pack32bits(0xFFFFFFFF), ".?H.?H");
    EXPECT_EQ(unpack16bits("???"), 0);
    for (quint32 v = 0; v <= 0xFFFF; ++v)
        ASSERT_EQ(unpack16bits(pack16bits(v)), v);
    EXPECT_EQ(unpack32bits(pack32bits(0xDEADBEEF)), 0xDEADBEEFu);
    EXPECT_EQ(unpack64bits(pack64bits(0x0123456789ABCDEFull)), 0x0123456789ABCDEFull);
}

TEST(Base41, ForeignCharactersDoNotReadAsDigits)
{
    // Received text is untrusted: a character outside the alphabet makes the
    // group unreadable instead of counting as the digit -1.
    EXPECT_EQ(unpack16bits("00x"), 0);
    EXPECT_EQ(unpack16bits("0a0"), 0);
    EXPECT_EQ(unpack16bits(QStringLiteral("00\u00e9")), 0);
    // A group that is too short also reads as 0.
    EXPECT_EQ(unpack16bits("00"), 0);
}

TEST(Base41, SingleCharacters)
{
    // Values past the range of one character give "0". Unreadable or empty input gives 255.
    EXPECT_EQ(pack5bits(32), "0");
    EXPECT_EQ(pack6bits(41), "0");
    EXPECT_EQ(unpack5bits("Z"), 35);
    EXPECT_EQ(unpack6bits("?X"), 40);
    EXPECT_EQ(unpack5bits("a"), 255);
    EXPECT_EQ(unpack6bits(""), 255);
}

TEST(FrameText, Vectors)
{
    EXPECT_EQ(pack72bits(0, 0), "000000000000");
    // Value 1 lands above the 8 rem bits and shows as "40" at the end, while rem 1 shows only in
    // the last character.
    EXPECT_EQ(pack72bits(1, 0), "000000000040");
    EXPECT_EQ(pack72bits(0, 1), "000000000001");
    EXPECT_EQ(pack72bits(~0ull, 255), "++++++++++++");
}

TEST(FrameText, RoundTripsEveryPayload)
{
    std::mt19937_64 random(72);
    for (int i = 0; i < 1000; ++i) {
        const quint64 value = random();
        const quint8 rem = static_cast<quint8>(random());
        quint8 back = 0;
        ASSERT_EQ(unpack72bits(pack72bits(value, rem), &back), value);
        ASSERT_EQ(back, rem);
    }
}

TEST(FrameText, RefusesTextThatIsNoFrame)
{
    // A character outside the frame alphabet used to shift the whole payload.
    for (const QString& text : {QStringLiteral("00000000000/"), QStringLiteral("0000000000.0"),
                                QStringLiteral("?00000000000"), QStringLiteral("00000000000\u00e9"),
                                QStringLiteral("00000000000")}) {
        // rem starts non-zero, so the check shows that a refused text also clears it.
        quint8 rem = 9;
        EXPECT_EQ(unpack72bits(text, &rem), 0u) << text.toStdString();
        EXPECT_EQ(rem, 0) << text.toStdString();
    }
    // Characters after the first twelve are ignored, and a null rem pointer is accepted.
    EXPECT_EQ(unpack72bits("000000000040extra", nullptr), 1u);
}
