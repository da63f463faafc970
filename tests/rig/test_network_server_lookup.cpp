// The server text of the back ends that reach their rig through another
// program: host, port, brackets and address families. Only literal addresses
// are looked up; a resolver stands in for names.

#include "rig/NetworkServerLookup.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QHostAddress const localhost{QHostAddress::LocalHost};

struct Caller
{
    quint16 port;
    QAbstractSocket::NetworkLayerProtocol protocol;
};
Caller const commander{52002, QAbstractSocket::IPv4Protocol};
Caller const hrd{7809, QAbstractSocket::AnyIPProtocol};

// "address port", or the error text.
QString lookup(QString const& query, Caller caller, HostResolver const& resolve = {})
{
    try {
        auto const [address, port] =
            network_server_lookup(query, caller.port, localhost, caller.protocol, resolve);
        return QString{"%1 %2"}.arg(address.toString()).arg(port);
    } catch (std::runtime_error const& e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

TEST(NetworkServerLookup, ServerTexts)
{
    struct Case
    {
        char const* query;
        Caller caller;
        char const* expected;
    };
    Case const cases[] = {
        {"", commander, "127.0.0.1 52002"},
        {"  \t ", hrd, "127.0.0.1 7809"},
        {":52010", commander, "127.0.0.1 52010"},
        {"[]:7810", hrd, "127.0.0.1 7810"},
        {"127.0.0.2", hrd, "127.0.0.2 7809"},
        {" 127.0.0.2 : 4532 ", commander, "127.0.0.2 4532"},
        {"127.0.0.2:0", commander, "127.0.0.2 0"},
        {"[::1]:7809", hrd, "::1 7809"},
        {"[::1]", hrd, "::1 7809"},
        {"[::1]:7809", commander, "network server lookup error: no suitable host address found"},
        {"127.0.0.2:", hrd, "network server lookup error: invalid port"},
        {"127.0.0.2:70000", hrd, "network server lookup error: invalid port"},
        {"127.0.0.2:12ab", hrd, "network server lookup error: invalid port"},
        {"127.0.0.2:+80", hrd, "network server lookup error: invalid port"},
        {"127.0.0.2:-1", hrd, "network server lookup error: invalid port"},
        {"[::1", hrd, "::1 7809"},
        {"[::1:", hrd, "network server lookup error: invalid port"},
    };
    for (auto const& c : cases)
        EXPECT_EQ(lookup(c.query, c.caller), c.expected) << c.query;
}

// The port is checked first, so a bad one is reported for any host, and
// no lookup is made for it.
TEST(NetworkServerLookup, APortIsCheckedBeforeTheHostIsLookedUp)
{
    QStringList asked;
    auto const resolver = [&](QString const& name) {
        asked << name;
        return QList<QHostAddress>{};
    };
    EXPECT_EQ(lookup("rig-server.invalid:99999", hrd, resolver),
              "network server lookup error: invalid port");
    EXPECT_TRUE(asked.isEmpty());

    // Written without brackets, an IPv6 address splits at its last colon.
    EXPECT_EQ(lookup("::1", hrd, resolver), "network server lookup error: host name lookup failed");
    EXPECT_EQ(asked, QStringList{":"});
}

TEST(NetworkServerLookup, TheFirstAddressOfTheRequiredFamilyIsChosen)
{
    auto const resolver = [](QString const&) {
        return QList<QHostAddress>{QHostAddress{"fd00::7"}, QHostAddress{"10.0.0.7"},
                                   QHostAddress{"10.0.0.8"}};
    };
    EXPECT_EQ(lookup("shack-pc", commander, resolver), "10.0.0.7 52002");
    EXPECT_EQ(lookup("shack-pc", hrd, resolver), "fd00::7 7809");
    EXPECT_EQ(lookup("shack-pc:1", {1, QAbstractSocket::IPv6Protocol}, resolver), "fd00::7 1");
    EXPECT_EQ(lookup("shack-pc", {1, QAbstractSocket::UnknownNetworkLayerProtocol}, resolver),
              "network server lookup error: invalid required protocol");
    auto const v6_only = [](QString const&) { return QList<QHostAddress>{QHostAddress{"::1"}}; };
    EXPECT_EQ(lookup("shack-pc", commander, v6_only),
              "network server lookup error: no suitable host address found");
}
