#include "network/UdpApiPort.h"

#include <gtest/gtest.h>

namespace {

// The JSON API's UDP client is silenced only while a running NORVIK client
// writes to exactly its address, and gets its port back in every other case,
// whichever setting changed last.
TEST(UdpApiPort, SilencedOnlyWhileARunningNorvikClientSharesTheAddress)
{
    struct Case
    {
        bool norvikRunning;
        char const* norvikHost;
        quint16 norvikPort;
        char const* apiHost;
        quint16 apiPort;
        quint16 expected;
    };
    for (auto const& c : {
             Case{true, "127.0.0.1", 2242, "127.0.0.1", 2242, 0},
             // A NORVIK server moved to another host while the ports stay equal.
             Case{true, "192.168.1.5", 2242, "127.0.0.1", 2242, 2242},
             Case{true, "127.0.0.1", 2237, "127.0.0.1", 2242, 2242},
             // Host texts compare exactly.
             Case{true, "localhost", 2242, "127.0.0.1", 2242, 2242},
             Case{true, "Host", 2242, "host", 2242, 2242},
             // Switched on in the settings with no client built: nothing sends there.
             Case{false, "127.0.0.1", 2242, "127.0.0.1", 2242, 2242},
             Case{true, "127.0.0.1", 0, "127.0.0.1", 0, 0},
         })
        EXPECT_EQ(
            udpApiClientPort(c.norvikRunning, c.norvikHost, c.norvikPort, c.apiHost, c.apiPort),
            c.expected)
            << c.norvikRunning << ' ' << c.norvikHost << ':' << c.norvikPort << ' ' << c.apiHost
            << ':' << c.apiPort;
}

} // namespace
