// The dictionary codec: code words, compression, decompression and lookups.

#include "codec/Tessel.h"
#include "codec/Varicode.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using Varicode::strToBits;

namespace {

QList<bool> joined(const QList<QPair<QList<bool>, int>>& pieces)
{
    QList<bool> bits;
    for (const auto& piece : pieces)
        bits += piece.first;
    return bits;
}

int consumed(const QList<QPair<QList<bool>, int>>& pieces)
{
    int count = 0;
    for (const auto& piece : pieces)
        count += piece.second;
    return count;
}

} // namespace

TEST(TesselCodeword, ShapesAndRoundTrip)
{
    const struct
    {
        unsigned index;
        bool separate;
        const char* bits;
    } cases[] = {
        {0, false, "00000"},
        {6, true, "01101"},
        {7, false, "011100000"},
        {69, false, "111101100"},
        {70, false, "0111011100000"},
        {636, false, "1111111101100"},
        {637, false, "01110111011100000"},
        {51667, false, "0111011101110111011100000"},
        {262143, false, "1011110010011000111100000"},
    };
    for (const auto& c : cases) {
        const QList<bool> bits = Tessel::codeword(c.index, c.separate);
        EXPECT_EQ(bits, strToBits(c.bits)) << c.index;
        const QString word = QString::fromLatin1(Tessel::map[c.index].word);
        EXPECT_EQ(Tessel::decompress(bits), c.separate ? word + ' ' : word) << c.index;
    }
    EXPECT_TRUE(Tessel::codeword(5, false, 4, 0, 9).isEmpty());
}

TEST(TesselDictionary, SingleCharactersComeFirst)
{
    EXPECT_STREQ(Tessel::map[0].word, "E");
    EXPECT_STREQ(Tessel::map[66].word, "~");
    EXPECT_STREQ(Tessel::map[67].word, " ");
    EXPECT_STREQ(Tessel::map[68].word, "\\");
    EXPECT_STREQ(Tessel::map[69].word, "\n");
    for (std::uint32_t i = 0; i < Tessel::size; ++i) {
        ASSERT_EQ(Tessel::map[i].index, i);
        ASSERT_EQ(Tessel::map[i].length, std::strlen(Tessel::map[i].word));
    }
}

TEST(TesselDictionary, ListAndPrefixGroupTheMapByFirstByte)
{
    std::uint32_t covered = 0;
    for (const Tessel::PrefixEntry& row : Tessel::prefix) {
        ASSERT_EQ(std::strlen(row.text), 1u);
        for (std::uint32_t i = row.start; i < row.start + row.count; ++i) {
            ASSERT_EQ(Tessel::list[i].word[0], row.text[0]);
            const Tessel::Entry& entry = Tessel::list[i];
            ASSERT_STREQ(Tessel::map[entry.index].word, entry.word);
            if (i > row.start) {
                ASSERT_LT(std::strcmp(entry.word, Tessel::list[i - 1].word), 0);
            }
        }
        covered += row.count;
    }
    EXPECT_EQ(covered, Tessel::size);
}

TEST(TesselCompress, BlanksCostASeparatorBitOrTheBlankEntry)
{
    const auto pieces = Tessel::compress("E E");
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0], qMakePair(strToBits("00001"), 2));
    EXPECT_EQ(pieces[1], qMakePair(strToBits("00000"), 1));
    EXPECT_EQ(Tessel::decompress(strToBits("0000100000")), "E E");

    const auto twoBlanks = Tessel::compress("E  E");
    ASSERT_EQ(twoBlanks.size(), 3);
    EXPECT_EQ(twoBlanks[1], qMakePair(Tessel::codeword(67, false), 1));
    EXPECT_EQ(Tessel::decompress(joined(twoBlanks)), "E  E");

    const auto leading = Tessel::compress(" E");
    ASSERT_EQ(leading.size(), 2);
    EXPECT_EQ(leading[0], qMakePair(Tessel::codeword(67, false), 1));

    const auto trailing = Tessel::compress("E ");
    ASSERT_EQ(trailing.size(), 1);
    EXPECT_EQ(trailing[0], qMakePair(strToBits("00001"), 2));
    EXPECT_TRUE(Tessel::compress("").isEmpty());
}

TEST(TesselCompress, TextOfEntriesRoundTrips)
{
    for (const QString& text :
         {QStringLiteral("HELLO WORLD"), QStringLiteral("CQ CQ DE Q1ABC K"),
          QStringLiteral("599 TU 73"), QStringLiteral("WHAT?! (NO) - \"YES\"")}) {
        const auto pieces = Tessel::compress(text);
        EXPECT_EQ(consumed(pieces), text.length()) << text.toStdString();
        EXPECT_EQ(Tessel::decompress(joined(pieces)), text);
    }
}

TEST(TesselCompress, StopsAtACharacterWithoutAnEntry)
{
    // Lower-case letters and characters beyond Latin-1 have no entry: the cover
    // stops there, so the counts cut the text exactly and nothing is sent as
    // another character ("\u20ac" must not become "?").
    const struct
    {
        QString text;
        int consumed;
    } cases[] = {
        {QStringLiteral("hello"), 0},
        {QStringLiteral("AB cd EF"), 3},
        {QStringLiteral("A\u20acB"), 1},
        {QStringLiteral("\u20ac"), 0},
        {QStringLiteral("OK \u00e9T\u00c9"), 3},
    };
    for (const auto& c : cases) {
        const auto pieces = Tessel::compress(c.text);
        EXPECT_EQ(consumed(pieces), c.consumed) << c.text.toStdString();
        EXPECT_FALSE(Tessel::decompress(joined(pieces)).contains('?')) << c.text.toStdString();
    }
    bool found = true;
    EXPECT_EQ(Tessel::lookup(QStringLiteral("\u20ac"), &found), 0u);
    EXPECT_FALSE(found);
}

TEST(TesselDecompress, MalformedInputEndsWithTheTextSoFar)
{
    EXPECT_EQ(Tessel::decompress(strToBits("1111")), "");
    EXPECT_EQ(Tessel::decompress(strToBits("000000")), "E");
    EXPECT_EQ(Tessel::decompress(strToBits("00000011")), "E");
    EXPECT_EQ(Tessel::decompress(strToBits("00001")), "E ");
    EXPECT_EQ(Tessel::decompress(strToBits("0000")), "E");
    EXPECT_EQ(Tessel::decompress({}), "");
    // Six continuers name an index beyond the dictionary: decoding ends there.
    EXPECT_EQ(Tessel::decompress(strToBits("00001"
                                           "011101110111011101110111"
                                           "00000"
                                           "00000")),
              "E ");
    // A continuer run that the input ends without a stopper.
    EXPECT_EQ(Tessel::decompress(strToBits("00001"
                                           "0111")),
              "E ");
    // Any run of continuers ends without overflow.
    QList<bool> many = strToBits("00000");
    for (int i = 0; i < 100; ++i)
        many += strToBits("1111");
    EXPECT_EQ(Tessel::decompress(many), "E");
}

TEST(TesselLookup, LongestPrefixAndExists)
{
    bool found = false;
    const unsigned index = Tessel::lookup(QStringLiteral("HELLOXYZ"), &found);
    EXPECT_TRUE(found);
    EXPECT_TRUE(
        QStringLiteral("HELLOXYZ").startsWith(QString::fromLatin1(Tessel::map[index].word)));
    EXPECT_GE(Tessel::map[index].length, 5u);

    EXPECT_EQ(Tessel::lookup(QStringLiteral("hello"), &found), 0u);
    EXPECT_FALSE(found);
    EXPECT_EQ(Tessel::lookup(QString(), &found), 0u);
    EXPECT_FALSE(found);
    EXPECT_EQ(Tessel::lookup(static_cast<const char*>(nullptr), &found), 0u);

    unsigned int at = 99;
    EXPECT_TRUE(Tessel::exists("HELLO", &at));
    EXPECT_EQ(QString::fromLatin1(Tessel::map[at].word), "HELLO");
    EXPECT_FALSE(Tessel::exists("hello", &at));
    EXPECT_EQ(at, 0u);
    EXPECT_FALSE(Tessel::exists("", &at));
}

TEST(TesselLookup, ConcurrentLookupsAgree)
{
    // The GUI thread and frame-building threads share the lookup cache.
    QStringList words;
    std::vector<unsigned> expected;
    for (std::uint32_t i = 1000; i < 1400; ++i) {
        words << QString::fromLatin1(Tessel::map[i].word) + QStringLiteral("XQ");
        expected.push_back(Tessel::lookup(words.last().toLatin1().constData(), nullptr));
    }
    std::vector<int> mismatches(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round) {
                for (qsizetype i = 0; i < words.size(); ++i) {
                    bool found = false;
                    if (Tessel::lookup(words.at(i), &found) != expected[i] || !found)
                        ++mismatches[t];
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int count : mismatches)
        EXPECT_EQ(count, 0);
}

TEST(TesselDictionary, ExtendedCharactersAreTheSingleEntryGroups)
{
    const QString chars = Varicode::extendedChars();
    int singles = 0;
    for (const Tessel::PrefixEntry& row : Tessel::prefix) {
        const QChar c(static_cast<uchar>(row.text[0]));
        EXPECT_EQ(chars.contains(c), row.count == 1) << row.text;
        singles += row.count == 1;
    }
    EXPECT_EQ(chars.size(), singles);
    EXPECT_TRUE(chars.contains(QChar(0xC0)));
    EXPECT_TRUE(chars.contains(QChar(0xBF)));
    EXPECT_EQ(Varicode::extendedChars(), chars);
}

TEST(TesselLookup, ResultsStayRightPastTheCacheCapacity)
{
    // The cache keeps only recent texts; what it forgets is looked up again.
    for (int pass = 0; pass < 2; ++pass) {
        for (std::uint32_t i = 0; i < 10000; ++i) {
            const QString text =
                QString::fromLatin1(Tessel::map[i].word) + "#" + QString::number(i);
            bool found = false;
            ASSERT_EQ(Tessel::lookup(text, &found),
                      Tessel::lookup(text.toLatin1().constData(), nullptr));
            ASSERT_TRUE(found);
        }
    }
}
