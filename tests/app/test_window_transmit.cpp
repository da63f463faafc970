// The main window's transmit road, offscreen and without a rig or sound card:
// the send button, or a message taken from the transmit queue, keys the
// transmitter at the lead-in before the next period, the status bar shows the
// frame on the air, and after the message's last frame the compose box is
// cleared and the send button released; clearing all activity forgets it.
// Messages are queued as a client of the JSON API queues them, over loopback.

#include "app/UI_Constructor.h"
#include "tests/app/WindowFixture.h"

#include "tests/support/WaitUntil.h"
#include "widgets/TransmitTextEdit.h"

#include <QAction>
#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTcpSocket>

#include <gtest/gtest.h>

namespace {

class WindowTransmit : public ::testing::Test, public WindowFixture
{
protected:
    // How the window is built: with the JSON API on loopback or without it.
    enum class Api { Off, OnLoopback };

    explicit WindowTransmit(SettingsKeys const& keys = {}, Api api = Api::Off)
    {
        pinClock(utcAt(12, 0, 10));
        seed(keys);
        if (api == Api::OnLoopback)
            buildWithApi();
        else
            build();
    }

    // The status bar's label whose text starts so, if any.
    QLabel* statusLabel(QString const& start) const
    {
        for (auto* label : window->statusBar()->findChildren<QLabel*>())
            if (label->text().startsWith(start))
                return label;
        return nullptr;
    }

    // The entry of the compose box's context menu with this text.
    QAction* composeMenuEntry(QString const& text) const
    {
        auto* const box = window->findChild<TransmitTextEdit*>("extFreeTextMsgEdit");
        for (auto* const old : box->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
            delete old;
        emit box->customContextMenuRequested(QPoint{5, 5});
        for (auto* const action :
             box->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).value(0)->actions())
            if (action->text() == text)
                return action;
        ADD_FAILURE() << "no entry " << text.toStdString();
        return new QAction{window.get()};
    }
};

// The window with the JSON API's TCP server on loopback, and a client of it.
class WindowTransmitQueue : public WindowTransmit
{
protected:
    WindowTransmitQueue() : WindowTransmit({}, Api::OnLoopback) {}

    // Queues the text as TX.SEND_MESSAGE does, which serves the queue at once,
    // and returns the depth of the queue then.
    int queue(QString const& text)
    {
        if (client.state() != QAbstractSocket::ConnectedState)
            waitUntil([this] {
                if (client.state() == QAbstractSocket::UnconnectedState)
                    client.connectToHost(QHostAddress::LocalHost, apiPort);
                return client.state() == QAbstractSocket::ConnectedState;
            });
        client.write(
            QJsonDocument{QJsonObject{{"type", "TX.SEND_MESSAGE"}, {"value", text}}}.toJson(
                QJsonDocument::Compact) +
            '\n');
        client.write(R"({"type":"TX.GET_QUEUE_DEPTH","value":"","params":{"_ID":77}})"
                     "\n");
        for (;;) {
            waitUntil([this] { return client.canReadLine(); });
            auto const message = QJsonDocument::fromJson(client.readLine()).object();
            if (message["type"].toString() == "TX.QUEUE_DEPTH")
                return message["params"].toObject()["DEPTH"].toInt();
        }
    }

    // The clock moves to `time` and the window's tick of that second has run,
    // which serves the transmit queue.
    void tickAt(QDateTime const& time)
    {
        clock->set(time);
        auto* const utc = window->findChild<QLabel*>("labUTC");
        waitUntil([&] { return utc->text().contains(time.toString("HH:mm:ss")); });
    }

    QTcpSocket client;
};

TEST_F(WindowTransmit, SendKeysAtTheLeadInAndEndsAfterTheMessage)
{
    auto* const enable = window->findChild<QPushButton*>("monitorTxButton");
    auto* const send = window->findChild<QPushButton*>("startTxButton");
    auto* const box = window->findChild<TransmitTextEdit*>("extFreeTextMsgEdit");
    ASSERT_TRUE(enable && send && box);
    auto* const heartbeat = window->findChild<QPushButton*>("hbMacroButton");
    auto* const reply = window->findChild<QPushButton*>("replyMacroButton");
    ASSERT_TRUE(heartbeat && reply);
    QFile allTxt{dataDir().filePath("ALL.TXT")};
    allTxt.remove();
    enable->setChecked(true);
    box->setPlainText("CQ");
    send->setChecked(true);
    ASSERT_TRUE(send->isChecked());
    // While the message is on its way no other may start; a reply needs a
    // selected station as well.
    clock->set(utcAt(12, 0, 11));
    waitUntil([&] { return !heartbeat->isEnabled(); });
    EXPECT_FALSE(reply->isEnabled());

    // Not before the lead-in 0.2 s before the period of 12:00:15.
    clock->set(utcAt(12, 0, 14, 500));
    QCoreApplication::processEvents();
    EXPECT_FALSE(send->text().startsWith("Sending"));
    clock->set(utcAt(12, 0, 14, 850));
    waitUntil([&] { return send->text().startsWith("Sending"); });
    // The next second shows the frame on the air.
    clock->set(utcAt(12, 0, 15, 200));
    waitUntil([&] { return statusLabel("Tx: ") != nullptr; });
    EXPECT_TRUE(statusLabel("Tx: ")->text().contains("CQ"))
        << statusLabel("Tx: ")->text().toStdString();
    // ALL.TXT has it in the period it is on the air in, not in the lead-in's.
    ASSERT_TRUE(allTxt.open(QIODevice::ReadOnly | QIODevice::Text));
    auto const transmitted = QString::fromUtf8(allTxt.readAll()).split('\n').filter("Transmitting");
    allTxt.close();
    ASSERT_EQ(transmitted.size(), 1);
    EXPECT_TRUE(transmitted.front().startsWith("2026-12-12 12:00:15  Transmitting "))
        << transmitted.front().toStdString();

    // Past the transmit part of the period the message, one frame, has ended.
    clock->set(utcAt(12, 0, 28, 500));
    waitUntil([&] { return !send->isChecked(); });
    ASSERT_NE(statusLabel("Last Tx: "), nullptr);
    EXPECT_TRUE(statusLabel("Last Tx: ")->text().contains("CQ"));
    EXPECT_TRUE(box->toPlainText().isEmpty());
    EXPECT_FALSE(box->isReadOnly());
    clock->set(utcAt(12, 0, 29, 500));
    waitUntil([&] { return heartbeat->isEnabled(); });
    EXPECT_FALSE(reply->isEnabled());

    // The sent message can be restored until all activity is cleared.
    EXPECT_TRUE(composeMenuEntry("Restore Previous Message")->isEnabled());
    window->findChild<QAction*>("actionClear_All_Activity")->trigger();
    EXPECT_FALSE(composeMenuEntry("Restore Previous Message")->isEnabled());
}

// A message waiting in the transmit queue is placed into the empty compose box
// and sent at once; nothing is taken while the operator types.
TEST_F(WindowTransmitQueue, QueuedMessageIsPlacedAndSent)
{
    auto* const enable = window->findChild<QPushButton*>("monitorTxButton");
    auto* const send = window->findChild<QPushButton*>("startTxButton");
    auto* const box = window->findChild<TransmitTextEdit*>("extFreeTextMsgEdit");
    ASSERT_TRUE(enable && send && box);
    enable->setChecked(true);

    box->setPlainText("TYPING");
    EXPECT_EQ(queue("Q1TST: K1ABC MSG HELLO"), 1);
    EXPECT_EQ(box->toPlainText(), "TYPING");

    box->clear();
    tickAt(utcAt(12, 0, 11));
    // The message's checksum follows once its first frame is made.
    EXPECT_TRUE(box->toPlainText().startsWith("Q1TST: K1ABC MSG HELLO"))
        << box->toPlainText().toStdString();
    EXPECT_TRUE(send->isChecked());
    clock->set(utcAt(12, 0, 14, 850));
    waitUntil([&] { return send->text().startsWith("Sending"); });
}

// A message the station may not send now waits in the queue: with the
// transmitter off it is not taken, and a send the compose box refuses (a stuck
// key) ends only that text. Once the transmitter is on and the box is free,
// the queued message goes.
TEST_F(WindowTransmitQueue, QueuedMessagesWaitThroughARefusedSend)
{
    auto* const enable = window->findChild<QPushButton*>("monitorTxButton");
    auto* const send = window->findChild<QPushButton*>("startTxButton");
    auto* const box = window->findChild<TransmitTextEdit*>("extFreeTextMsgEdit");
    ASSERT_TRUE(enable && send && box);
    enable->setChecked(false);
    EXPECT_EQ(queue("Q1TST: K1ABC MSG HELLO"), 1);
    tickAt(utcAt(12, 0, 11));
    EXPECT_TRUE(box->toPlainText().isEmpty()) << box->toPlainText().toStdString();
    EXPECT_FALSE(send->isChecked());

    box->setPlainText("E E E E E E");
    enable->setChecked(true);
    user.press(QMessageBox::Ok);
    send->setChecked(true);
    ASSERT_FALSE(user.shown().empty());
    EXPECT_EQ(user.shown().back().text, "Message Not Sent");
    EXPECT_FALSE(send->isChecked());

    tickAt(utcAt(12, 0, 12));
    EXPECT_TRUE(box->toPlainText().startsWith("Q1TST: K1ABC MSG HELLO"))
        << box->toPlainText().toStdString();
    EXPECT_TRUE(send->isChecked());
}

// Halt ends the message on the air and empties the transmit queue: at the
// lead-ins that follow nothing is taken from the queue and nothing keys.
TEST_F(WindowTransmitQueue, HaltEmptiesTheQueueAndNothingKeysAgain)
{
    auto* const enable = window->findChild<QPushButton*>("monitorTxButton");
    auto* const send = window->findChild<QPushButton*>("startTxButton");
    auto* const halt = window->findChild<QPushButton*>("stopTxButton");
    auto* const box = window->findChild<TransmitTextEdit*>("extFreeTextMsgEdit");
    ASSERT_TRUE(enable && send && halt && box);
    enable->setChecked(true);
    for (auto const* text : {"Q1TST: ONE", "Q1TST: TWO", "Q1TST: THREE"})
        queue(text);
    clock->set(utcAt(12, 0, 14, 850));
    waitUntil([&] { return send->text().startsWith("Sending"); });

    halt->click();
    clock->set(utcAt(12, 0, 20));
    waitUntil([&] { return !send->text().startsWith("Sending"); });
    // The station is free: every lead-in from now on finds nothing to take.
    for (int period = 1; period <= 3; ++period) {
        tickAt(utcAt(12, 0, 14, 850).addSecs(15 * period));
        EXPECT_FALSE(send->isChecked()) << "period " << period;
        EXPECT_TRUE(box->toPlainText().isEmpty()) << box->toPlainText().toStdString();
    }
}

} // namespace
