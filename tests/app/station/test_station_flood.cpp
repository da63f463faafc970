// The built program keyed for a frame while two JSON API clients flood it with
// inbox requests, each connecting again whenever the program drops it: the
// rig is released at the frame's end as always, the program's memory stays
// within what its per-connection bounds allow, and a client that connects
// after the flood is answered at once.

#include "tests/app/station/StationBench.h"

#include <QFile>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <thread>

using namespace station;

namespace {

// A client on a thread of its own that writes one request line over and over
// to 127.0.0.1:port as fast as the connection takes it, reads and discards
// whatever comes back, and connects again each time it is dropped, until it is
// destroyed.
class Flooder
{
public:
    Flooder(quint16 port, QByteArray line) : port_{port}
    {
        while (chunk_.size() < 64 * 1024)
            chunk_ += line + '\n';
        thread_ = std::thread{[this] { run(); }};
    }
    ~Flooder()
    {
        stop_ = true;
        thread_.join();
    }

    int connections() const { return connections_; }
    qint64 bytesSent() const { return sent_; }

private:
    void run()
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port_);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        std::vector<char> discard(64 * 1024);
        while (!stop_) {
            int const fd = ::socket(AF_INET, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds{1});
                continue;
            }
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ++connections_;
            qsizetype offset = 0;
            for (bool open = true; open && !stop_;) {
                pollfd events{fd, POLLIN | POLLOUT, 0};
                if (::poll(&events, 1, 100) <= 0)
                    continue;
                if (events.revents & POLLIN) {
                    auto const got = ::recv(fd, discard.data(), discard.size(), 0);
                    open = got > 0 || (got < 0 && errno == EAGAIN);
                }
                if (open && (events.revents & POLLOUT)) {
                    auto const put = ::send(fd, chunk_.constData() + offset,
                                            std::size_t(chunk_.size() - offset), MSG_NOSIGNAL);
                    if (put > 0) {
                        sent_ += put;
                        offset = (offset + put) % chunk_.size();
                    }
                    open = put >= 0 || errno == EAGAIN;
                }
                if (events.revents & (POLLERR | POLLHUP))
                    open = false;
            }
            ::close(fd);
        }
    }

    quint16 port_;
    QByteArray chunk_;
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::atomic<qint64> sent_{0};
    std::thread thread_;
};

#if defined(__SANITIZE_ADDRESS__)
constexpr double sanitizerQuarantineMiB = 256;
#else
constexpr double sanitizerQuarantineMiB = 0;
#endif

// The resident memory of process `pid` in MiB; 0 when it cannot be read.
double residentMiB(qint64 pid)
{
    QFile status{QString{"/proc/%1/status"}.arg(pid)};
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (auto const& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

} // namespace

TEST(Station, ReleasesTheRigAtTheFrameEndAndAnswersANewClientAfterARequestFlood)
{
    StationBench bench;
    ASSERT_TRUE(bench.ready());
    // Room for both flooding clients at once, and for one more.
    bench.allowApiClients(3);
    Program station{bench.home, "flood.log"};
    Api api{bench.apiPort};
    api.connect();
    ASSERT_EQ(dialOnceOnline(api, bench.rigctld), 7078000u);

    // A query of one frame, asked for in the middle of a period: the next
    // period sends it.
    QString const text = peer + " SNR?";
    ASSERT_EQ(Varicode::buildMessageFrames(me, "FN42", "", text, false, false, submode).size(), 1);
    waitUntil([&] { return nowMs() % periodMs() > 3000 && nowMs() % periodMs() < 10000; });
    qint64 const askedAt = nowMs();
    api.tell("TX.SEND_MESSAGE", text);
    ASSERT_TRUE(waitUntilUtc(askedAt + 2 * periodMs(), [&] {
        return !bench.ptt.changes().empty() && bench.ptt.changes().back().second;
    })) << "the query was not keyed";
    qint64 const framePeriod = periodKeyedFor(bench.ptt.changes().back().first);
    std::size_t const keyedAt = bench.ptt.changes().size() - 1;

    // The flood starts 2 s into the frame and lasts 20 s.
    waitUntil([&] { return nowMs() >= framePeriod + 2000; });
    double const residentBefore = residentMiB(station.pid());
    double residentMost = residentBefore;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout,
                     [&] { residentMost = std::max(residentMost, residentMiB(station.pid())); });
    sample.start(250);
    qint64 const floodEnd = framePeriod + 22000;
    std::optional<Flooder> flooders[2];
    for (auto& flooder : flooders)
        flooder.emplace(bench.apiPort, R"({"type":"INBOX.GET_MESSAGES","value":"","params":{}})");

    // The transmit part of a Normal period ends txDuration (13.14 s) into it;
    // the station's 100 ms tick ends the transmission then and releases the
    // rig 200 ms later. The next period's start leaves over 1.5 s beyond that
    // for the rig's answer and the 50 ms poll of the watch.
    qint64 const frameEnd = framePeriod + qint64(VELOX::Submode::txDuration(submode) * 1000);
    qint64 const releaseBy = framePeriod + periodMs();
    auto const released = [&] {
        auto const& changes = bench.ptt.changes();
        return changes.size() > keyedAt + 1 ? changes[keyedAt + 1].first : qint64{0};
    };
    waitUntilUtc(releaseBy, [&] { return released() != 0; });
    EXPECT_NE(released(), 0) << "the rig is still keyed at the start of the next period";
    if (released()) {
        report("PTT released after the frame's end", QString{"%1 ms"}.arg(released() - frameEnd));
        EXPECT_GE(released(), frameEnd) << "released before the frame was sent";
    }

    waitUntil([&] { return nowMs() >= floodEnd; });
    for (auto& flooder : flooders) {
        report("flooding client", QString{"%1 connections, %2 MiB sent"}
                                      .arg(flooder->connections())
                                      .arg(double(flooder->bytesSent()) / (1 << 20), 0, 'f', 1));
        // Dropped and connected again, not merely slowed.
        EXPECT_GT(flooder->connections(), 1);
        flooder.reset();
    }
    sample.stop();
    report("resident memory before the flood and at most during it",
           QString{"%1 MiB, %2 MiB"}.arg(residentBefore, 0, 'f', 0).arg(residentMost, 0, 'f', 0));
    // What waits for the station is bounded per connection: three connections
    // with 1 MiB of request lines each (some times that once parsed) and 4 MiB
    // of unread replies each come to some tens of MiB at most. Built with
    // AddressSanitizer, the program also keeps what it freed in the
    // sanitizer's quarantine, 256 MiB by default, before it reuses it.
    EXPECT_LT(residentMost - residentBefore, 100.0 + sanitizerQuarantineMiB);
    report("PTT held in all", QString{"%1 ms"}.arg((released() ? released() : nowMs()) -
                                                   bench.ptt.changes()[keyedAt].first));

    // A client that connects now waits for no request of the flood: it is
    // answered within the period.
    Api fresh{bench.apiPort};
    fresh.connect();
    qint64 const askedAfter = nowMs();
    fresh.tell("STATION.GET_CALLSIGN", QString{});
    EXPECT_TRUE(waitUntilUtc(askedAfter + periodMs(), [&] {
        return !fresh.events("STATION.CALLSIGN").empty();
    })) << "a new client was not answered";
    if (!fresh.events("STATION.CALLSIGN").empty())
        report("new client answered after", QString{"%1 ms"}.arg(nowMs() - askedAfter));
    EXPECT_FALSE(bench.ptt.on());
}
