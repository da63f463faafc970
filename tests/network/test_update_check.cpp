/*
 * Tests UpdateChecker: its static version comparison, and a fetch against a loopback HTTP stub. On
 * success the fetch must emit latestVersion with the trimmed body, and on an HTTP error or a
 * refused connection it must emit failed. Each fetch test waits until one of the two signals has
 * fired, then counts both.
 */
#include "network/UpdateCheck.h"

#include "Loopback.h"

#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(UpdateCheck, VersionComparison)
{
    struct Case
    {
        char const* program;
        char const* latest;
        bool newer;
    };
    for (Case const c :
         {Case{"1.0.1", "1.0.2", true}, Case{"1.0.1", "1.0.1", false},
          Case{"1.0.1", "1.0.1.0", true}, Case{"1.0.1", "1.0", false}, Case{"1.0.1", "1.10", true},
          Case{"1.0.1", "<html>", false}, Case{"1.0.1", "", false}, Case{"dev-build", "0.1", true},
          Case{"1.0.1", "2.0-rc1", true}}) {
        EXPECT_EQ(UpdateChecker::isNewer(c.program, c.latest), c.newer)
            << c.program << " " << c.latest;
    }
}

// Answers every request on loopback with one fixed HTTP response.
class HttpStub
{
public:
    explicit HttpStub(QByteArray response) : response_{std::move(response)}
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            QTcpSocket* const socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
                request += socket->readAll();
                // The reply goes out only once the blank line that ends the request headers has
                // arrived, and the socket is closed right after it.
                if (request.contains("\r\n\r\n")) {
                    socket->write(response_);
                    socket->disconnectFromHost();
                }
            });
        });
    }

    QUrl url() const
    {
        return QUrl{QString("http://127.0.0.1:%1/version.txt").arg(server.serverPort())};
    }

    QTcpServer server;
    QByteArray request;

private:
    QByteArray response_;
};

TEST(UpdateCheck, FetchesTheTrimmedBody)
{
    // Content-Length 8 covers the leading blank, 1.0.2 and the CRLF, which the checker must trim
    // away.
    HttpStub stub{"HTTP/1.1 200 OK\r\nContent-Length: 8\r\nConnection: close\r\n\r\n 1.0.2\r\n"};
    UpdateChecker checker;
    QSignalSpy latest(&checker, &UpdateChecker::latestVersion);
    QSignalSpy failed(&checker, &UpdateChecker::failed);
    checker.check(stub.url());
    waitUntil([&] { return latest.size() + failed.size() > 0; });
    ASSERT_EQ(latest.size(), 1);
    EXPECT_EQ(latest.at(0).at(0), "1.0.2");
    // The request line must be a GET for the URL's path over HTTP/1.1.
    EXPECT_TRUE(stub.request.startsWith("GET /version.txt HTTP/1.1\r\n"));
}

TEST(UpdateCheck, HttpErrorsAndUnreachableEndpointsFail)
{
    HttpStub notFound{
        "HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\nConnection: close\r\n\r\n9.9.9"};
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost, 0);
    // The port comes from a listener that is then closed, so connecting to it is refused.
    QUrl const unreachable{QString("http://127.0.0.1:%1/version.txt").arg(closed.serverPort())};
    closed.close();
    for (QUrl const& url : {notFound.url(), unreachable}) {
        UpdateChecker checker;
        QSignalSpy latest(&checker, &UpdateChecker::latestVersion);
        QSignalSpy failed(&checker, &UpdateChecker::failed);
        checker.check(url);
        waitUntil([&] { return latest.size() + failed.size() > 0; });
        EXPECT_EQ(failed.size(), 1) << url.toString().toStdString();
        EXPECT_EQ(latest.size(), 0);
    }
}

} // namespace
