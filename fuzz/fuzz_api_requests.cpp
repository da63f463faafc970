// Arbitrary JSON API input read as a request and handed to the request
// handlers, over a station whose settings and inbox are files in a temporary
// folder.

#include "base/SubmodeType.h"
#include "engine/Message.h"
#include "engine/StationState.h"
#include "fuzz/FuzzEnvironment.h"
#include "network/ApiRequestDispatcher.h"
#include "tests/network/FakeApiStation.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <system_error>

namespace {

[[noreturn]] void fail(char const* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QByteArray const json =
        QByteArray::fromRawData(reinterpret_cast<char const*>(data), qsizetype(size));
    Message request;
    try {
        request = Message::fromJson(json);
    } catch (std::system_error const&) {
        return 0;
    }
    fuzz::start_qt_application();
    ApiTestStation test;
    test.dispatcher->dispatch(request);
    FakeApiStation const& station = test.window;
    int const offset = test.model.audioOffset();

    // Only a flag that reads as true tunes, and no number the program does not
    // allow reaches the station.
    QString const value = request.value().toLower();
    bool const tuneOn = request.type() == "RIG.SET_TUNE" &&
                        (value == "true" || value == "1" || value == "on" || value == "yes");
    if (test.model.tuning() && !tuneOn)
        fail("tuned without a true flag");
    if (offset < 0 || offset > 5000)
        fail("an offset outside 0 to 5000 Hz");
    if (station.dial == 0 || station.dial > 2147483647u)
        fail("a dial below 1 Hz or beyond what the dial takes");
    if (station.center < 0 || station.center > 5000 || station.width < 0 || station.width > 5000)
        fail("a filter outside the passband");
    if (station.hbInterval < 0 || station.hbInterval > 1440)
        fail("a heartbeat interval outside 0 to 1440 minutes");
    if (!Varicode::isSubmode(test.model.submode()))
        fail("no speed");
    return 0;
}
