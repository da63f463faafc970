// The main window's JSON API over a real loopback socket: a client connects to
// the running window's TCP server, sends requests and reads the replies.

#include "app/UI_Constructor.h"

#include "settings/MultiSettings.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class WindowApi : public ::testing::Test
{
protected:
    WindowApi()
    {
        QFile::remove(settingsFile());
        QSettings settings{settingsFile(), QSettings::IniFormat};
        settings.setValue("Configuration/MyCall", "Q1TST");
        settings.setValue("Configuration/MyGrid", "FN42");
        settings.setValue("Configuration/TCPEnabled", true);
        settings.setValue("Configuration/AcceptTCPRequests", true);
        settings.setValue("Configuration/TCPServer", "127.0.0.1");
        settings.setValue("Configuration/TCPServerPort", port);
        settings.sync();
        window = std::make_unique<UI_Constructor>("Skyloom 1.0.1", QDir{temporary.path()}, false,
                                                  multi.get());
        QCoreApplication::processEvents();
    }
    ~WindowApi() override
    {
        window->close();
        window.reset();
        multi.reset();
        QFile::remove(settingsFile());
    }

    static QString settingsFile()
    {
        return QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + '/' +
               QCoreApplication::applicationName() + ".ini";
    }

    // Connects to the window's server once it listens (it starts on its own thread).
    void connectClient()
    {
        waitUntil([this] {
            if (client.state() == QAbstractSocket::UnconnectedState)
                client.connectToHost(QHostAddress::LocalHost, port);
            return client.state() == QAbstractSocket::ConnectedState;
        });
    }

    QJsonObject ask(QByteArray const& request)
    {
        client.write(request + '\n');
        waitUntil([this] { return client.canReadLine(); });
        return QJsonDocument::fromJson(client.readLine()).object();
    }

    ScriptedPresenter user;
    QTemporaryDir temporary;
    quint16 const port = freePort();
    std::unique_ptr<MultiSettings> multi = std::make_unique<MultiSettings>();
    std::unique_ptr<UI_Constructor> window;
    QTcpSocket client;
};

TEST_F(WindowApi, ARequestOverTcpIsAnsweredToTheClientThatAsked)
{
    connectClient();
    QJsonObject const callsign =
        ask(R"({"type":"STATION.GET_CALLSIGN","value":"","params":{"_ID":"4242"}})");
    EXPECT_EQ(callsign["type"].toString(), "STATION.CALLSIGN");
    EXPECT_EQ(callsign["value"].toString(), "Q1TST");
    EXPECT_EQ(callsign["params"].toObject()["_ID"].toInteger(), 4242);

    QJsonObject const speed =
        ask(R"({"type":"MODE.SET_SPEED","value":"","params":{"SPEED":8,"_ID":7}})");
    EXPECT_EQ(speed["type"].toString(), "MODE.SET_SPEED");
    EXPECT_EQ(speed["params"].toObject()["SPEED"].toInt(), 8);
    EXPECT_EQ(speed["params"].toObject()["_ID"].toInteger(), 7);
}

} // namespace
