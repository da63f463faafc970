// Arbitrary JSON API input (a UDP datagram or a TCP line) read as a Message,
// and the message written back and read again.

#include "engine/Message.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QByteArray const json =
        QByteArray::fromRawData(reinterpret_cast<char const*>(data), qsizetype(size));
    Message message;
    try {
        message = Message::fromJson(json);
    } catch (std::system_error const&) {
        return 0; // refused, as the API answers an unreadable message
    }
    message.id();
    message.params();
    message.toVariantMap();
    QByteArray const written = message.toJson();
    Message const again = Message::fromJson(written);
    if (again.type() != message.type() || again.value() != message.value()) {
        std::fprintf(stderr, "a message read back differs from the one written\n");
        std::abort();
    }
    return 0;
}
