// Ham Radio Deluxe's framed messages: the exact bytes of a command, and replies
// read from whatever bytes have arrived, including broken ones.

#include "rig/hrd/HRDMessage.h"

#include "tests/rig/FakeHamRadioDeluxe.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using Status = HRDMessage::Reply::Status;

// Checks both directions of HRDMessage. frame turns a command into a 16-byte header followed by
// the text in UTF-16 with a terminating NUL; the header begins with the whole message's size as a
// little-endian word. read_reply judges a buffer of received bytes as complete, incomplete or
// invalid, and gives the text only when complete. Reply buffers come from
// FakeHamRadioDeluxe::frame and are then cut short, given a false size or given wrong magic words.
TEST(HRDMessage, CommandsAreFramedInUtf16WithATerminatingNul)
{
    auto const context = HRDMessage::frame("get context");
    // "get context" is 11 characters plus a NUL, so 12 UTF-16 units or 24 bytes, after the 16-byte
    // header: 40 bytes in all, and the size word reads 28 00 00 00.
    EXPECT_EQ(context.size(), 40);
    EXPECT_EQ(context.left(16).toHex(' '), "28 00 00 00 cd ab 34 12 34 12 cd ab 00 00 00 00");

    auto const addressed = HRDMessage::frame("[1] get frequency");
    // 17 characters plus a NUL give 16 + 36 = 52 bytes, so the size word starts with 34. ASSERT
    // stops the test before right(4) reads a frame of the wrong size.
    ASSERT_EQ(addressed.size(), 52);
    EXPECT_EQ(addressed.left(20).toHex(' '),
              "34 00 00 00 cd ab 34 12 34 12 cd ab 00 00 00 00 5b 00 31 00");
    EXPECT_EQ(addressed.right(4).toHex(' '), "79 00 00 00"); // the last "y", then NUL
}

TEST(HRDMessage, RepliesAreReadOnlyWithinTheBytesThatArrived)
{
    auto const ok = FakeHamRadioDeluxe::frame("OK");
    // Overwrites the size word in place, so the stated size no longer matches the bytes that
    // follow it.
    auto with_size = [](QByteArray message, quint32 size) {
        qToLittleEndian(size, message.data());
        return message;
    };
    // Drops the two-byte UTF-16 NUL and states the shortened size, so the text ends at the size
    // instead of at a NUL.
    auto const unterminated = with_size(ok.left(ok.size() - 2), ok.size() - 2);
    struct Case
    {
        char const* what;
        QByteArray bytes;
        Status status;
        QString text;
    };
    // One wrong magic word is tolerated, but both wrong, or a size below the header or beyond any
    // reply, makes the reply invalid. Text is cut at the stated size: size 19 leaves 16 + 3 bytes,
    // which is one whole UTF-16 unit, "O", and half of "K".
    Case const cases[] = {
        {"whole", ok, Status::complete, "OK"},
        {"nothing yet", {}, Status::incomplete, {}},
        {"part of the size word", ok.left(3), Status::incomplete, {}},
        {"part of the header", ok.left(10), Status::incomplete, {}},
        {"header without text", ok.left(16), Status::incomplete, {}},
        {"all but the NUL", ok.left(ok.size() - 1), Status::incomplete, {}},
        {"first magic wrong", FakeHamRadioDeluxe::frame("OK", 0x1234ABCE), Status::complete, "OK"},
        {"second magic wrong", FakeHamRadioDeluxe::frame("OK", 0x1234ABCD, 0xABCD1235),
         Status::complete, "OK"},
        {"both magic words wrong",
         FakeHamRadioDeluxe::frame("OK", 0x1234ABCE, 0xABCD1235),
         Status::invalid,
         {}},
        {"a wrong first word, the second still to come",
         ok.left(5) + '\x77',
         Status::incomplete,
         {}},
        {"a wrong byte in each word",
         ok.left(5) + '\x77' + ok.mid(6, 2) + '\x77',
         Status::invalid,
         {}},
        {"a line of text", "Unknown command\r", Status::invalid, {}},
        {"size below the header", with_size(ok, 12), Status::invalid, {}},
        {"size of a header alone", with_size(ok, 16), Status::complete, ""},
        {"size beyond any reply", with_size(ok, 0xFFFFFFF0), Status::invalid, {}},
        {"no NUL within the size", unterminated, Status::complete, "OK"},
        {"an odd size", with_size(ok, 19), Status::complete, "O"},
        {"bytes after the stated size", ok + "garbage", Status::complete, "OK"},
        {"text up to the first NUL", FakeHamRadioDeluxe::frame(QString::fromUtf8("A\0B", 3)),
         Status::complete, "A"},
    };
    for (auto const& c : cases) {
        auto const reply = HRDMessage::read_reply(c.bytes);
        // The case name is streamed so that a failure says which buffer broke.
        EXPECT_EQ(reply.status, c.status) << c.what;
        EXPECT_EQ(reply.text, c.text) << c.what;
    }
}
