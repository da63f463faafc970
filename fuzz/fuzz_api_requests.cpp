// Arbitrary JSON API input read as a request and handed to the request
// handlers, over a station whose inbox is a file in a temporary folder.

#include "engine/Message.h"
#include "network/ApiRequestDispatcher.h"
#include "tests/network/FakeApiStation.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <system_error>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static QTemporaryDir const directory;
    QByteArray const json =
        QByteArray::fromRawData(reinterpret_cast<char const*>(data), qsizetype(size));
    Message request;
    try {
        request = Message::fromJson(json);
    } catch (std::system_error const&) {
        return 0;
    }
    FakeApiStation station;
    station.inbox = directory.filePath("inbox.db3");
    ApiRequestDispatcher dispatcher{station};
    dispatcher.dispatch(request);
    return 0;
}
