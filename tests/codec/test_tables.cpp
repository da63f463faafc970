// The codec's tables: the command vocabulary and its sets, reserved callsigns,
// CQ and heartbeat texts, the power table and the Huffman code.

#include "codec/Varicode.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Varicode;

TEST(CodecTables, CommandLookupsAreExactAndCaseSensitive)
{
    // Keys begin with a space and are matched exactly, so the bare form and the lower-case form
    // both miss. Several texts, such as " QUERY MSGS" and " QUERY MSGS?", share one code.
    EXPECT_EQ(directed_cmds.size(), 38);
    EXPECT_FALSE(directed_cmds.contains("QUERY MSGS"));
    EXPECT_FALSE(directed_cmds.contains(" query msgs"));
    EXPECT_EQ(directed_cmds.value(" QUERY MSGS"), 12);
    EXPECT_EQ(directed_cmds.value(" QUERY MSGS?"), 12);
    EXPECT_EQ(directed_cmds.value(" SNR"), 25);
    EXPECT_EQ(directed_cmds.value(" HEARTBEAT SNR"), 29);
}

TEST(CodecTables, ReverseLookupTakesTheFirstTextInTextOrder)
{
    // Where texts share a code, the first in text order is returned, so 12 gives " QUERY MSGS"
    // rather than the "?" form. A code with no text gives a null string.
    EXPECT_EQ(commandText(31), " ");
    EXPECT_EQ(commandText(-1), " CQ");
    EXPECT_EQ(commandText(0), " SNR?");
    EXPECT_EQ(commandText(12), " QUERY MSGS");
    EXPECT_TRUE(commandText(32).isNull());
}

TEST(CodecTables, ChecksumWidths)
{
    // The -1 default shows that 15 is present with width 0, not absent. With a 0 default, the loop
    // expects 16 for the seven listed codes and 0 for every other code from -1 to 31.
    EXPECT_EQ(checksum_cmds.value(15, -1), 0);
    for (int code = -1; code <= 31; ++code) {
        const bool checksummed = QSet<int>{5, 9, 10, 11, 12, 13, 24}.contains(code);
        EXPECT_EQ(checksum_cmds.value(code, 0), checksummed ? 16 : 0) << code;
    }
}

TEST(CodecTables, CommandSetsCoverTheVocabulary)
{
    for (int code = -1; code <= 31; ++code)
        EXPECT_TRUE(allowed_cmds.contains(code)) << code;
    EXPECT_EQ(snr_cmds, (QSet<int>{25, 29}));
    EXPECT_EQ(buffered_cmds, (QSet<int>{5, 9, 10, 11, 12, 13, 15, 24}));
    EXPECT_EQ(autoreply_cmds, (QSet<int>{0, 2, 3, 4, 6, 9, 10, 11, 12, 13, 14, 16, 30}));
}

TEST(CodecTables, ReservedCallsigns)
{
    // The 54 reserved names map to large fixed codes, and none of them is nbasecall itself.
    EXPECT_EQ(basecalls.size(), 54);
    EXPECT_EQ(basecalls.value("<....>"), 262177561u);
    EXPECT_EQ(basecalls.value("@ZUVIZEVO"), 262177563u);
    EXPECT_EQ(basecalls.value("@GROUP/0"), 262177574u);
    EXPECT_EQ(basecalls.value("@VELOX"), 262177595u);
    EXPECT_EQ(basecalls.value("@QRO"), 262177614u);
    EXPECT_FALSE(basecalls.values().contains(nbasecall));
}

TEST(CodecTables, CqHeartbeatAndPowerTables)
{
    EXPECT_EQ(cqs.value(5), "CQ FD");
    EXPECT_EQ(cqs.value(7), "CQ");
    for (int code = 0; code < 8; ++code)
        EXPECT_EQ(hbs.value(code), "HB");
    // Keys are dBm levels. The top entry, 60 dBm, is 1000000 mW, that is 1 kW.
    EXPECT_EQ(dbm2mw.size(), 19);
    EXPECT_EQ(dbm2mw.lastKey(), 60);
    EXPECT_EQ(dbm2mw.last(), 1000000);
    EXPECT_EQ(nusergrid, 32410);
}

// A prefix-free code whose Kraft sum is exactly 1 leaves no bit pattern unused. For example,
// lengths 1, 2 and 2 sum to 1/2 + 1/4 + 1/4 = 1. Keys must already be upper case, which is why
// lower-case text is dropped when encoding.
TEST(CodecTables, HuffmanCodeIsPrefixFreeAndComplete)
{
    EXPECT_EQ(hufftable.size(), 44);
    double kraft = 0;
    for (auto a = hufftable.cbegin(); a != hufftable.cend(); ++a) {
        EXPECT_EQ(a.key(), a.key().toUpper());
        kraft += std::ldexp(1.0, -int(a.value().length()));
        for (auto b = hufftable.cbegin(); b != hufftable.cend(); ++b) {
            if (a != b) {
                EXPECT_FALSE(b.value().startsWith(a.value()))
                    << a.key().toStdString() << " " << b.key().toStdString();
            }
        }
    }
    EXPECT_DOUBLE_EQ(kraft, 1.0);
    // EOT is not a key of the shared table, so its ending behaviour is tested with a hand-built
    // table in the Huffman tests.
    EXPECT_FALSE(hufftable.contains(QString(QChar(EOT))));
}
