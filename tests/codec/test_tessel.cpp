// The dictionary codec on Qt text: what goes to the core's code and what comes
// back, counted in the caller's characters.

#include "codec/Tessel.h"
#include "codec/Varicode.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

QList<bool> joined(const QList<QPair<QList<bool>, int>>& pieces)
{
    QList<bool> bits;
    for (const auto& piece : pieces)
        bits += piece.first;
    return bits;
}

QList<int> counts(const QList<QPair<QList<bool>, int>>& pieces)
{
    QList<int> consumed;
    for (const auto& piece : pieces)
        consumed += piece.second;
    return consumed;
}

} // namespace

TEST(TesselCompress, TextOfEntriesRoundTrips)
{
    for (const QString& text :
         {QStringLiteral("HELLO WORLD"), QStringLiteral("CQ CQ DE Q1ABC K"),
          QStringLiteral("599 TU 73"), QStringLiteral("WHAT?! (NO) - \"YES\""),
          QStringLiteral("\u00c4RGER \u00bfQU\u00c9?")}) {
        const auto pieces = Tessel::compress(text);
        int consumed = 0;
        for (int count : counts(pieces))
            consumed += count;
        EXPECT_EQ(consumed, text.length()) << text.toStdString();
        EXPECT_EQ(Tessel::decompress(joined(pieces)), text);
    }
}

TEST(TesselCompress, SendsCapitalsAndQuestionMarksCountedInTheCallersCharacters)
{
    const struct
    {
        QString text;
        QString received;
    } cases[] = {
        {QStringLiteral("hello"), QStringLiteral("HELLO")},
        {QStringLiteral("caf\u00e9 ok"), QStringLiteral("CAF\u00c9 OK")},
        {QStringLiteral("A\u20acB"), QStringLiteral("A?B")},
        {QStringLiteral("\u00d7 \u00df"), QStringLiteral("? ?")},
        // One character beyond the Basic Multilingual Plane is one "?", not two.
        {QStringLiteral("HI \U0001F600 HO"), QStringLiteral("HI ? HO")},
    };
    for (const auto& c : cases) {
        const auto pieces = Tessel::compress(c.text);
        EXPECT_EQ(Tessel::decompress(joined(pieces)), c.received) << c.text.toStdString();
        // Any leading run of pieces cuts the caller's text where the received text ends.
        QList<bool> bits;
        qsizetype cut = 0;
        for (const auto& piece : pieces) {
            bits += piece.first;
            cut += piece.second;
            const QString sent = Tessel::decompress(bits);
            EXPECT_EQ(Tessel::decompress(joined(Tessel::compress(c.text.mid(cut)))),
                      c.received.mid(sent.length()))
                << c.text.toStdString() << " cut at " << cut;
        }
        EXPECT_EQ(cut, c.text.length()) << c.text.toStdString();
    }
}

TEST(TesselLookup, LongestPrefixAndExists)
{
    bool found = false;
    const unsigned index = Tessel::lookup(QStringLiteral("HELLOXYZ"), &found);
    EXPECT_TRUE(found);
    EXPECT_TRUE(
        QStringLiteral("HELLOXYZ").startsWith(QString::fromLatin1(Tessel::map[index].word)));
    EXPECT_GE(Tessel::map[index].length, 5);

    // Lookups take the text as it is.
    EXPECT_EQ(Tessel::lookup(QStringLiteral("hello"), &found), 0u);
    EXPECT_FALSE(found);
    EXPECT_EQ(Tessel::lookup(QStringLiteral("\u20ac"), &found), 0u);
    EXPECT_FALSE(found);
    EXPECT_EQ(Tessel::lookup(QString(), &found), 0u);
    EXPECT_FALSE(found);
    EXPECT_EQ(Tessel::lookup(static_cast<const char*>(nullptr), &found), 0u);
    Tessel::lookup(QStringLiteral("\u00c4"), &found);
    EXPECT_TRUE(found);

    unsigned int at = 99;
    EXPECT_TRUE(Tessel::exists("HELLO", &at));
    EXPECT_EQ(QString::fromLatin1(Tessel::map[at].word), "HELLO");
    EXPECT_FALSE(Tessel::exists("hello", &at));
    EXPECT_EQ(at, 0u);
    EXPECT_FALSE(Tessel::exists("", &at));
    EXPECT_FALSE(Tessel::exists(QStringLiteral("HELLO\u20ac"), &at));
}

TEST(TesselDictionary, ExtendedCharactersAreWordsOfTheirOwn)
{
    const QString chars = Varicode::extendedChars();
    ASSERT_FALSE(chars.isEmpty());
    for (qsizetype i = 0; i < chars.size(); ++i) {
        EXPECT_TRUE(Tessel::exists(QString(chars.at(i)), nullptr)) << int(chars.at(i).unicode());
        if (i > 0) {
            EXPECT_LT(chars.at(i - 1), chars.at(i));
        }
    }
    // Beyond printable ASCII, which the transmit editor admits anyway, these are
    // what a station may type: the line feed, 0x1A, the inverted marks and the
    // Latin-1 capitals without the multiplication sign. Every station admits the
    // same, whatever else its word list holds.
    QString beyondAscii;
    for (const QChar c : chars) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            beyondAscii.append(c);
    }
    QString expected = QStringLiteral("\n\x1A\u00A1\u00BF");
    for (char16_t c = 0xC0; c <= 0xDE; ++c) {
        if (c != 0xD7)
            expected.append(QChar(c));
    }
    EXPECT_EQ(beyondAscii, expected);
    // Letters begin many words.
    EXPECT_FALSE(chars.contains(u'E'));
    EXPECT_FALSE(chars.contains(u'Q'));
    EXPECT_EQ(Varicode::extendedChars(), chars);
}
