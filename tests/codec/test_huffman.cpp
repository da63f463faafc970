// The Huffman text code over the codec's tables.

#include "codec/Varicode.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace Varicode;

// Each piece pairs the number of input characters it uses (first) with that character's code bits
// (second). Lower-case text and characters outside the table, such as "~", give no piece, while
// their neighbours still do.
TEST(Huffman, EncodesOnePiecePerCharacterAndDropsTheRest)
{
    const auto pieces = huffEncode(hufftable, "HI");
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].first, 1);
    EXPECT_EQ(pieces[0].second, strToBits("00011"));
    EXPECT_EQ(pieces[1].second, strToBits("11100"));

    EXPECT_TRUE(huffEncode(hufftable, "hi").isEmpty());
    EXPECT_TRUE(huffEncode(hufftable, "").isEmpty());
    const auto dropped = huffEncode(hufftable, "A~B");
    ASSERT_EQ(dropped.size(), 2);
    EXPECT_EQ(dropped[0].second, strToBits(hufftable.value("A")));
    EXPECT_EQ(dropped[1].second, strToBits(hufftable.value("B")));
}

TEST(Huffman, DecodesWholeCodesAndIgnoresTrailingBits)
{
    // "00011" then "11100" decode as H and I. The extra 0 on the next line is not a whole code
    // word and is dropped, as is the lone 0 below.
    EXPECT_EQ(huffDecode(hufftable, strToBits("0001111100")), "HI");
    EXPECT_EQ(huffDecode(hufftable, strToBits("00011111000")), "HI");
    EXPECT_EQ(huffDecode(hufftable, strToBits("011")), " ");
    EXPECT_EQ(huffDecode(hufftable, {}), "");
    EXPECT_EQ(huffDecode(hufftable, {false}), "");
}

// All 44 keys, in the map's key order, are encoded and joined into one bit stream that must decode
// back to the same string, which checks every code word at once.
TEST(Huffman, EveryCodableCharacterRoundTrips)
{
    QString text;
    for (auto it = hufftable.cbegin(); it != hufftable.cend(); ++it)
        text += it.key();
    QList<bool> bits;
    for (const auto& piece : huffEncode(hufftable, text))
        bits += piece.second;
    EXPECT_EQ(huffDecode(hufftable, bits), text);
}

// Encoding "ABA" matches "AB" (count 2) before "A" (count 1). Decoding 10, 0, 11, 000 gives AB, A,
// then the EOT code, which comes out as a space and stops; otherwise the trailing 000 would add
// AAA.
TEST(Huffman, LongestKeyWinsAndEotEndsDecoding)
{
    const QMap<QString, QString> table = {{"A", "0"}, {"AB", "10"}, {QString(QChar(EOT)), "11"}};
    const auto pieces = huffEncode(table, "ABA");
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].first, 2);
    EXPECT_EQ(pieces[1].first, 1);
    EXPECT_EQ(huffDecode(table, strToBits("10011000")), "ABA ");
}

TEST(Huffman, EmptyCodeWordsCannotStallDecoding)
{
    // The empty code for "B" never shows up in the output, and decoding still moves on: "001"
    // yields A and A, and the lone 1 is no code.
    const QMap<QString, QString> table = {{"A", "0"}, {"B", ""}};
    EXPECT_EQ(huffDecode(table, strToBits("001")), "AA");
}

// This is the same 44 as the size of hufftable, checked in the table tests.
TEST(Huffman, ValidCharactersAreTheKeys)
{
    const QSet<QString> valid = huffValidChars(defaultHuffTable());
    EXPECT_EQ(valid.size(), 44);
    EXPECT_TRUE(valid.contains(" "));
    EXPECT_FALSE(valid.contains("a"));
    EXPECT_FALSE(valid.contains("@"));
}
