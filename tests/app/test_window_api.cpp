// The main window's JSON API over a real loopback socket: a client connects to
// the running window's TCP server, sends requests and reads the replies.

#include "app/UI_Constructor.h"
#include "tests/app/WindowFixture.h"

#include "engine/TxMessageQueue.h"
#include "tests/support/BlockedFolder.h"
#include "tests/support/FreePort.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitUntil.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace {

class WindowApi : public ::testing::Test, public WindowFixture
{
protected:
    // Starts the window with the API on loopback and `keys` besides.
    explicit WindowApi(SettingsKeys const& keys = {})
    {
        seed(keys);
        buildWithApi();
    }

    // Connects to the window's server once it listens (it starts on its own thread).
    void connectClient()
    {
        waitUntil([this] {
            if (client.state() == QAbstractSocket::UnconnectedState)
                client.connectToHost(QHostAddress::LocalHost, apiPort);
            return client.state() == QAbstractSocket::ConnectedState;
        });
    }

    // The answer to `request`; the events the window sends on its own (with
    // _ID -1, such as the rig's dial as it comes online) are passed over.
    QJsonObject ask(QByteArray const& request)
    {
        client.write(request + '\n');
        for (;;) {
            waitUntil([this] { return client.canReadLine(); });
            auto const message = QJsonDocument::fromJson(client.readLine()).object();
            if (message["params"].toObject()["_ID"].toInteger() != -1)
                return message;
        }
    }

    // Reads lines until a message of `type` (and `value`, when given) arrives.
    QJsonObject awaitMessage(QString const& type, QString const& value = {})
    {
        for (;;) {
            waitUntil([this] { return client.canReadLine(); });
            auto const message = QJsonDocument::fromJson(client.readLine()).object();
            if (message["type"].toString() == type &&
                (value.isEmpty() || message["value"].toString() == value))
                return message;
        }
    }

    // Reads lines until the reply to the request with `id` arrives.
    QJsonObject awaitReply(qint64 id)
    {
        for (;;) {
            waitUntil([this] { return client.canReadLine(); });
            auto const message = QJsonDocument::fromJson(client.readLine()).object();
            if (message["params"].toObject()["_ID"].toInteger() == id)
                return message;
        }
    }

    QTcpSocket client;
};

// The port the tests' client reaches is the window's own server's: a free port
// another program took first would have the client talk to that program.
TEST_F(WindowApi, TheClientsPortIsTheWindowsOwnServer)
{
    EXPECT_EQ(portListener(apiPort), PortListener::ThisProcess);
    window->close();
    window.reset();
    waitUntil([this] { return portListener(apiPort) == PortListener::Nobody; });
}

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

// Tune asked for over the API is the tune button's: the reply, the button and
// push-to-talk agree, and the operator's one click on the button ends it.
TEST_F(WindowApi, TuneOverTheApiIsTheButtonsAndOneClickEndsIt)
{
    auto* const tune = window->findChild<QPushButton*>("tuneButton");
    ASSERT_NE(tune, nullptr);
    connectClient();
    client.write(R"({"type":"RIG.SET_TUNE","value":"true","params":{"_ID":3}})"
                 "\n");
    QJsonObject const reply = awaitMessage("RIG.SET_TUNE");
    EXPECT_TRUE(reply["params"].toObject()["value"].toBool());
    EXPECT_TRUE(tune->isChecked());
    awaitMessage("RIG.PTT", "on");
    // While keyed, the push-to-talk status names what is on the air.
    QJsonObject const ptt = ask(R"({"type":"RIG.GET_PTT","value":"","params":{"_ID":5}})");
    EXPECT_EQ(ptt["type"].toString(), "RIG.PTT_STATUS");
    EXPECT_TRUE(ptt["params"].toObject()["PTT"].toBool());
    EXPECT_EQ(ptt["params"].toObject()["MESSAGE"].toString(), "TUNE");

    tune->click();
    awaitMessage("RIG.PTT", "off");
    EXPECT_FALSE(tune->isChecked());
    client.write(R"({"type":"RIG.SET_TUNE","value":"false","params":{"_ID":4}})"
                 "\n");
    QJsonObject const again = awaitMessage("RIG.SET_TUNE");
    EXPECT_FALSE(again["params"].toObject()["value"].toBool());
}

// The transmit queue has a bound: a message beyond it is refused with an
// error. Halt empties the queue.
TEST_F(WindowApi, AFullTransmitQueueRefusesAMessageAndHaltEmptiesIt)
{
    window->findChild<QPushButton*>("monitorTxButton")->setChecked(true);
    connectClient();
    // The first message goes to the compose box at once; the queue takes the
    // next ones up to its bound.
    int const fitting = int(TxMessageQueue::capacity) + 1;
    for (int id = 1; id <= fitting + 1; ++id)
        client.write(
            QString{R"({"type":"TX.SEND_MESSAGE","value":"Q1TST: NR %1","params":{"_ID":%1}})"}
                .arg(id)
                .toUtf8() +
            '\n');
    QJsonObject const refused = awaitMessage("API.ERROR");
    EXPECT_EQ(refused["value"].toString(), "Transmit queue full");
    EXPECT_EQ(refused["params"].toObject()["_ID"].toInteger(), fitting + 1);

    client.write(R"({"type":"RIG.TX_HALT","value":"","params":{"_ID":900}})"
                 "\n");
    awaitMessage("RIG.TX_HALT");
    client.write(R"({"type":"TX.GET_QUEUE_DEPTH","value":"","params":{"_ID":901}})"
                 "\n");
    // At most the message that was on the air, until its period ends.
    EXPECT_LE(awaitMessage("TX.QUEUE_DEPTH")["params"].toObject()["DEPTH"].toInt(), 1);
}

// A text the send button refuses as a stuck key is refused to the client with
// the reason, and the box that tells the operator is left on the screen
// without holding up the request or the ones after it.
TEST_F(WindowApi, AStuckKeyIsTheClientsErrorAndTheOperatorsBoxWithoutWaitingForIt)
{
    window->findChild<QPushButton*>("monitorTxButton")->setChecked(true);
    connectClient();
    QJsonObject const refused =
        ask(R"({"type":"TX.SEND_MESSAGE","value":"EEEEEEEEEE","params":{"_ID":6}})");
    EXPECT_EQ(refused["type"].toString(), "API.ERROR");
    EXPECT_EQ(refused["value"].toString(),
              "Message Not Sent: It appears you may have a stuck key (more than 5 repeated "
              "characters). Please check your keyboard and try again.");
    EXPECT_EQ(refused["params"].toObject()["_ID"].toInteger(), 6);
    auto const boxes = window->findChildren<QMessageBox*>();
    EXPECT_TRUE(std::any_of(boxes.cbegin(), boxes.cend(), [](QMessageBox* box) {
        return box->isVisible() && box->text() == "Message Not Sent";
    }));
    EXPECT_EQ(
        ask(R"({"type":"STATION.GET_CALLSIGN","value":"","params":{"_ID":7}})")["value"].toString(),
        "Q1TST");
    EXPECT_FALSE(window->findChild<QPushButton*>("startTxButton")->isChecked());
}

TEST_F(WindowApi, AChangeTheSettingsFileCannotKeepIsAnErrorAndTheOperatorIsToldOnce)
{
    connectClient();
    {
        BlockedFolder const blocked{QFileInfo{settingsFile()}.absolutePath()};
        for (char const* on : {"true", "false"}) {
            client.write(QByteArray{R"({"type":"STATION.SET_AVOID_ALLCALL","value":")"} + on +
                         R"(","params":{"_ID":5}})"
                         "\n");
            QJsonObject const reply = awaitReply(5);
            EXPECT_EQ(reply["type"].toString(), "API.ERROR");
            EXPECT_TRUE(reply["value"].toString().startsWith("Settings not saved: "))
                << reply["value"].toString().toStdString();
            EXPECT_EQ(reply["params"].toObject()["_ID"].toInteger(), 5);
        }
        auto const boxes =
            std::count_if(user.shown().cbegin(), user.shown().cend(), [](auto const& shown) {
                return shown.text == "The settings could not be saved";
            });
        EXPECT_EQ(boxes, 1);
    }
    client.write(R"({"type":"STATION.SET_AVOID_ALLCALL","value":"true","params":{"_ID":7}})"
                 "\n");
    QJsonObject const saved = awaitReply(7);
    EXPECT_EQ(saved["type"].toString(), "STATION.SET_AVOID_ALLCALL");
    EXPECT_TRUE(saved["params"].toObject()["AVOID_ALLCALL"].toBool());
}

TEST_F(WindowApi, AMessageTheInboxCannotStoreIsAnErrorWithTheReason)
{
    // A folder where the store's file would be: SQLite cannot open it, as root neither.
    QString const inbox = dataDir().filePath("inbox.db3");
    QFile::remove(inbox);
    ASSERT_TRUE(QDir{inbox}.mkpath("."));
    connectClient();
    client.write(
        R"({"type":"INBOX.STORE_MESSAGE","value":"","params":{"CALLSIGN":"W1AW","TEXT":"HI","_ID":6}})"
        "\n");
    QJsonObject const reply = awaitReply(6);
    EXPECT_EQ(reply["type"].toString(), "API.ERROR");
    EXPECT_TRUE(reply["value"].toString().startsWith("Message not stored: "));
    EXPECT_GT(reply["value"].toString().size(), QString{"Message not stored: "}.size());
    QDir{inbox}.removeRecursively();
}

// An APRS-IS stand-in on loopback, listening before the window starts.
class WindowApiWithStations : public WindowApi
{
protected:
    // Two stations heard in an earlier run stand in the call table.
    WindowApiWithStations()
        : WindowApi{{{"CallActivity/Q1AAA", QVariantMap{{"freq", 1600}, {"submode", 0}}},
                     {"CallActivity/Q1AAB", QVariantMap{{"freq", 1700}, {"submode", 0}}}}}
    {
    }

    void select(QString const& callsign)
    {
        auto* const calls = window->findChild<QTableWidget*>("tableWidgetCalls");
        for (int row = 0; row < calls->rowCount(); ++row)
            if (calls->item(row, 0)->data(Qt::UserRole).toString() == callsign)
                calls->selectRow(row);
    }
    QString selected()
    {
        return ask(R"({"type":"RX.GET_CALL_SELECTED","value":"","params":{"_ID":12}})")["value"]
            .toString();
    }
};

// The API's selected callsign is the station's: it follows each selection in
// the call table, keeps it while the table is rebuilt, and goes with the
// deselect button and with the cleared call activity.
TEST_F(WindowApiWithStations, TheSelectedCallsignFollowsTheCallTable)
{
    connectClient();
    EXPECT_EQ(selected(), "");
    select("Q1AAA");
    EXPECT_EQ(selected(), "Q1AAA");
    select("Q1AAB");
    EXPECT_EQ(selected(), "Q1AAB");
    // Opening the control menu rebuilds the call table.
    emit window->findChild<QMenu*>("menuControl")->aboutToShow();
    EXPECT_EQ(selected(), "Q1AAB");
    window->findChild<QPushButton*>("deselectButton")->click();
    EXPECT_EQ(selected(), "");
    select("Q1AAA");
    window->findChild<QAction*>("actionClear_Call_Activity")->trigger();
    EXPECT_EQ(selected(), "");
}

struct AprsStandIn
{
    AprsStandIn() { server.listen(QHostAddress::LocalHost, 0); }
    QTcpServer server;
};

class WindowApiWithAprsRelay : private AprsStandIn, public WindowApi
{
protected:
    WindowApiWithAprsRelay()
        : WindowApi{{{"Configuration/PSKReporter", false},
                     {"Configuration/APRSISRelay", true},
                     {"Configuration/aprsServer", "127.0.0.1"},
                     {"Configuration/aprsServerPort", server.serverPort()}}}
    {
    }

    QTcpServer& aprsIs() { return server; }
};

// The client sends its queued reports once a minute; with the relay on it
// connects as soon as spotting is switched on. Half that minute tells the two apart.
TEST_F(WindowApiWithAprsRelay, SwitchingSpottingOnWithTheRelayConnectsToAprsIsAtOnce)
{
    // Spotting needs an open rig: the built-in one without CAT will do.
    ASSERT_TRUE(drive().rigOpen());
    connectClient();
    client.write(R"({"type":"STATION.SET_SPOT","value":"true","params":{}})"
                 "\n");
    QJsonObject const reply = awaitMessage("STATION.SPOT");
    ASSERT_TRUE(reply["params"].toObject()["value"].toBool()) << "spotting is on";
    if (!aprsIs().hasPendingConnections()) {
        ASSERT_TRUE(aprsIs().waitForNewConnection(30'000));
    }
    QTcpSocket* const connection = aprsIs().nextPendingConnection();
    while (!connection->canReadLine())
        ASSERT_TRUE(connection->waitForReadyRead(30'000));
    EXPECT_TRUE(connection->readLine().trimmed().endsWith("filter t/m"));
}

} // namespace
