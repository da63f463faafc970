// Checksums of message text.

#include "codec/Varicode.h"
#include "tests/support/QtPrinters.h"

#include "core/varicode_packing.h"

#include <gtest/gtest.h>

using namespace Varicode;

TEST(Checksums, Vectors)
{
    // checksum16 gives three base-41 characters and checksum32 gives six. Empty text sums to zero,
    // which is all '0'.
    EXPECT_EQ(checksum16("abc"), "DM6");
    EXPECT_EQ(checksum32("abc"), "FCXSMH");
    EXPECT_EQ(checksum16(""), "000");
    EXPECT_EQ(checksum32(""), "000000");
    EXPECT_EQ(checksum16("123456789"), pack16bits(0x2189));
    EXPECT_EQ(checksum32("123456789"), pack32bits(0xFC891918));
}

TEST(Checksums, ValidationIsExact)
{
    // Validation compares the text exactly, so lower case or a trailing blank fails.
    EXPECT_TRUE(checksum16Valid("DM6", "abc"));
    EXPECT_FALSE(checksum16Valid("dm6", "abc"));
    EXPECT_FALSE(checksum16Valid("DM6 ", "abc"));
    EXPECT_TRUE(checksum32Valid("FCXSMH", "abc"));
    EXPECT_FALSE(checksum32Valid("FCXSM", "abc"));
}

TEST(Checksums, NonAsciiTextIsSummedAsUtf8)
{
    const QString text = QStringLiteral("caf\u00e9 \u20ac");
    const std::string utf8 = text.toStdString();
    // QString text is summed as its UTF-8 bytes, matching the core library's std::string
    // functions, so é and € are not replaced by '?'.
    EXPECT_EQ(checksum16(text).toStdString(), veloxcore::protocol::varicode::checksum16(utf8));
    EXPECT_EQ(checksum32(text).toStdString(), veloxcore::protocol::varicode::checksum32(utf8));
    EXPECT_NE(checksum16(text), checksum16("caf? ?"));
}
