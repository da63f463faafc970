// Arbitrary lines from an APRS-IS server read as APRS messages, and the
// message text handed on to the inbound relay's id rule again.

#include "network/APRSISClient.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    QString const line = QString::fromUtf8(reinterpret_cast<char const*>(data), qsizetype(size));
    auto const message = APRSISClient::parseMessageLine(line.trimmed());
    if (message) {
        if (message->to.size() > 9) {
            std::fprintf(stderr, "an addressee longer than its field\n");
            std::abort();
        }
        QString text = message->text;
        APRSISClient::takeMessageId(text);
    }
    // Received locators reach the position conversion too.
    APRSISClient::grid2aprs(line);
    return 0;
}
