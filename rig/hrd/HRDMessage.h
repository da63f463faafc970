#pragma once

#include <QByteArray>
#include <QString>

// The framed messages of Ham Radio Deluxe's protocol version 2; a command and
// its reply have the same layout, every word unsigned 32-bit little-endian:
//
//   offset 0   size of the whole message in bytes
//          4   0x1234ABCD
//          8   0xABCD1234
//         12   0 (ignored in replies)
//         16   the text in UTF-16LE, then one NUL code unit
//
// "get context" is a 40-byte message.
namespace HRDMessage {

QByteArray frame(QString const& text);

struct Reply
{
    enum class Status {
        incomplete, // the bytes so far begin a reply; more must be read
        invalid,    // the bytes cannot begin a reply
        complete,
    };
    Status status;
    QString text; // when complete
};

// The reply in `bytes`, the bytes read so far. Reads only what `bytes` holds:
// a reply is complete once its header and the size it states have arrived;
// at least one of the two magic words must match, and the size must lie
// between the header's 16 bytes and max_size. The text ends at its first NUL
// or at the stated size; bytes past the stated size are ignored.
Reply read_reply(QByteArray const& bytes);

// No reply of the server comes near this; a larger size word is not believed.
inline constexpr quint32 max_size = 1u << 20;

} // namespace HRDMessage
