// The main window from construction to shown, on a fresh configuration in Qt's
// test locations, without sound card or rig. The program must be on screen
// well within two seconds of its start.
//
// One inbox store over the JSON API into an inbox of a thousand messages, with
// the inbox panel open: the GUI thread's time from the request to its reply,
// the store and everything the window redoes for it. A busy band stores
// several messages a second; each must leave the window responsive.

#include "app/UI_Constructor.h"
#include "engine/Inbox.h"
#include "settings/MultiSettings.h"
#include "tests/app/LoopbackWindow.h"
#include "tests/support/FreePort.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A thousand messages over fifty stations: held for them, and read and unread
// ones from them to this station, a minute apart.
void fillInbox(QString const& path)
{
    Inbox inbox{path};
    inbox.open();
    QDateTime const start{QDate{2026, 12, 1}, QTime{0, 0}, Qt::UTC};
    for (int i = 0; i < 1000; ++i) {
        QString const station = QString{"Q%1AB"}.arg(i % 50);
        QString const type = i % 3 == 0 ? "STORE" : i % 3 == 1 ? "UNREAD" : "READ";
        bool const held = type == "STORE";
        inbox.append(Message{type,
                             "",
                             {{"UTC", start.addSecs(60 * i).toString("yyyy-MM-dd hh:mm:ss")},
                              {"FROM", held ? "Q1TST" : station},
                              {"TO", held ? station : "Q1TST"},
                              {"PATH", held ? "Q1TST" : station},
                              {"CMD", " MSG "},
                              {"DIAL", 14078000},
                              {"OFFSET", 1500},
                              {"SNR", -12},
                              {"TEXT", QString{"MESSAGE NUMBER %1"}.arg(i)}}});
    }
}

// The reply to the request with `id`; lines with other ids are passed over.
bool awaitReply(QTcpSocket& client, qint64 id)
{
    QEventLoop loop;
    QObject::connect(&client, &QTcpSocket::readyRead, &loop, &QEventLoop::quit);
    QObject::connect(&client, &QTcpSocket::disconnected, &loop, &QEventLoop::quit);
    while (client.state() == QAbstractSocket::ConnectedState) {
        while (client.canReadLine()) {
            auto const reply = QJsonDocument::fromJson(client.readLine()).object();
            if (reply["params"].toObject()["_ID"].toInteger() == id)
                return reply["type"].toString() == "INBOX.MESSAGE";
        }
        loop.exec();
    }
    return false;
}

void MainWindowToShown(benchmark::State& state)
{
    QTemporaryDir temporary;
    // A station that is set up: without a callsign the window opens the
    // settings dialog at its first start and waits for the operator. The
    // APRS-IS server, a setting, is on loopback too.
    seedStation({{"Configuration/aprsServer", "127.0.0.1"},
                 {"Configuration/aprsServerPort", loopbackDiscardPort}});
    NetworkEndpoints const services = loopbackServices();
    for (auto _ : state) {
        auto settings = std::make_unique<MultiSettings>();
        auto window = std::make_unique<UI_Constructor>("Skyloom 1.0.1", QDir{temporary.path()},
                                                       false, settings.get(), services);
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            state.SkipWithError("the window was not shown");
        state.PauseTiming();
        window->close();
        window.reset();
        settings.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(MainWindowToShown)->Unit(benchmark::kMillisecond)->Iterations(5);

void InboxStoreIntoAThousand(benchmark::State& state)
{
    QTemporaryDir temporary;
    quint16 const port = freePort();
    seedStation({{"Configuration/TCPEnabled", true},
                 {"Configuration/AcceptTCPRequests", true},
                 {"Configuration/TCPServer", "127.0.0.1"},
                 {"Configuration/TCPServerPort", port},
                 {"Configuration/aprsServer", "127.0.0.1"},
                 {"Configuration/aprsServerPort", loopbackDiscardPort}});
    QString const data = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    QDir{}.mkpath(data);
    QFile::remove(data + "/inbox.db3");
    fillInbox(data + "/inbox.db3");

    NetworkEndpoints const services = loopbackServices();
    auto settings = std::make_unique<MultiSettings>();
    auto window = std::make_unique<UI_Constructor>("Skyloom 1.0.1", QDir{temporary.path()}, false,
                                                   settings.get(), services);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        state.SkipWithError("the window was not shown");
    window->findChild<QAction*>("actionShow_Message_Inbox")->trigger();

    QTcpSocket client;
    for (int attempt = 0; attempt < 100 && client.state() != QAbstractSocket::ConnectedState;
         ++attempt) {
        client.abort();
        client.connectToHost(QHostAddress::LocalHost, port);
        // The server starts on its own thread once the window is up.
        if (!client.waitForConnected(1000))
            QTest::qWait(50);
    }
    if (client.state() != QAbstractSocket::ConnectedState)
        state.SkipWithError("the window's API server did not answer");

    qint64 id = 0;
    for (auto _ : state) {
        ++id;
        client.write(
            QJsonDocument{
                QJsonObject{{"type", "INBOX.STORE_MESSAGE"},
                            {"params", QJsonObject{{"_ID", id},
                                                   {"CALLSIGN", QString{"Q%1AB"}.arg(id % 50)},
                                                   {"TEXT", "HELLO AGAIN"}}}}}
                .toJson(QJsonDocument::Compact) +
            '\n');
        if (!awaitReply(client, id)) {
            state.SkipWithError("no reply to the store");
            break;
        }
    }
    client.close();
    window->close();
    window.reset();
    settings.reset();
    QFile::remove(settingsFile());
    QFile::remove(data + "/inbox.db3");
}
BENCHMARK(InboxStoreIntoAThousand)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication application{argc, argv};
    QApplication::setApplicationName("skyloom bench");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
