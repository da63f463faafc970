// The main window on a band change, offscreen: the rig reports a dial on
// another band, and the window keeps each band's heard stations apart, tells
// its API clients and a NORVIK server the new band, and brings back each band's
// output level. An offset or dial that may not move while a message waits
// stays where it is.

#include "app/UI_Constructor.h"
#include "tests/app/WindowFixture.h"

#include "settings/MetaDataRegistry.h"
#include "settings/StationList.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitUntil.h"
#include "waterfall/WideGraph.h"
#include "widgets/TransmitTextEdit.h"

#include <QAction>
#include <QInputDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTcpSocket>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

Transceiver::TransceiverState rigAt(Radio::Frequency dial)
{
    Transceiver::TransceiverState state;
    state.online = true;
    state.frequency = dial;
    return state;
}

class WindowBand : public ::testing::Test, public WindowFixture
{
protected:
    WindowBand()
    {
        register_types();
        pinClock(utcAt(12, 0, 10));
        EXPECT_TRUE(norvik.bind(QHostAddress::LocalHost));
        // A station heard on 20 m before the last close, and a hop to 40 m
        // from 13:00 to 13:30: not yet due at the test's 12:00.
        StationList::Station const hop{"40m", 7078000, utcAt(13, 0, 0), utcAt(13, 30, 0), {}};
        seed({{"CallActivity/Q1OLD", QVariantMap{{"snr", -7},
                                                 {"dial", 14078000},
                                                 {"freq", 1200},
                                                 {"utcTimestamp", utcAt(11, 58, 0)}}},
              {"Configuration/NorvikProtocolEnabled", true},
              {"Configuration/NorvikServer", "127.0.0.1"},
              {"Configuration/NorvikServerPort", norvik.localPort()},
              {"Configuration/pwrBandTxMemory", true},
              {"Configuration/AutoSwitchBands", true},
              {"Configuration/stations", QVariant::fromValue(StationList::Stations{hop})}});
        buildWithApi();
        // The configured rig (none) reports on its own at start; the test's reports come
        // after that.
        waitForTheRigsStartDial(*window);
    }

    void report(Radio::Frequency dial) { ASSERT_TRUE(drive().rigReports(rigAt(dial))); }

    bool heard(QString const& call) const
    {
        auto* const calls = window->findChild<QTableWidget*>("tableWidgetCalls");
        for (int row = 0; row < calls->rowCount(); ++row)
            if (auto const* cell = calls->item(row, 1); cell && cell->text() == call)
                return true;
        return false;
    }

    void connectClient()
    {
        waitUntil([this] {
            if (client.state() == QAbstractSocket::UnconnectedState)
                client.connectToHost(QHostAddress::LocalHost, apiPort);
            return client.state() == QAbstractSocket::ConnectedState;
        });
        // Broadcasts reach the client once the server has answered it.
        client.write(R"({"type":"STATION.GET_CALLSIGN","value":"","params":{"_ID":1}})"
                     "\n");
        nextMessage("STATION.CALLSIGN");
    }

    // The parameters of the next message of `type` the client is sent.
    QJsonObject nextMessage(QString const& type)
    {
        for (;;) {
            waitUntil([this] { return client.canReadLine(); });
            auto const message = QJsonDocument::fromJson(client.readLine()).object();
            if (message["type"].toString() == type)
                return message["params"].toObject();
        }
    }

    // Waits for the NORVIK server to be told something, and takes it all.
    void waitForNorvik()
    {
        waitUntil([this] { return norvik.hasPendingDatagrams(); });
        while (norvik.hasPendingDatagrams())
            norvik.receiveDatagram();
    }

    QUdpSocket norvik;
    QTcpSocket client;
};

TEST_F(WindowBand, EachBandKeepsItsStationsAndItsOutputLevel)
{
    // The rig (none) passes 2 m before it reaches the start's 20 m: the
    // stations stored at the last close are still shown.
    EXPECT_TRUE(heard("Q1OLD"));
    connectClient();
    auto* const level = window->findChild<QSlider*>("outAttenuation");
    ASSERT_NE(level, nullptr);

    // On the band the window starts on (20 m), a station and a level.
    user.then([](QDialog& dialog) {
        dynamic_cast<QInputDialog&>(dialog).setTextValue("Q1AAA");
        return int{QDialog::Accepted};
    });
    for (auto* const action :
         window->findChild<QTableWidget*>("tableWidgetCalls")->findChildren<QAction*>())
        if (action->text() == "Add New Station or Group...")
            action->trigger();
    ASSERT_TRUE(heard("Q1AAA"));
    level->setValue(120);

    struct Step
    {
        Radio::Frequency dial;
        char const* band;
        bool stationShown;
        int level; // after the change
        int setTo; // then set by the operator (0: left)
    } const steps[] = {
        {7078000, "40m", false, 120, 360}, // a new band starts with the level it finds
        {14078000, "20m", true, 120, 0},
        {7078000, "40m", false, 360, 0},
    };
    for (auto const& step : steps) {
        SCOPED_TRACE(step.band);
        report(step.dial);
        EXPECT_EQ(heard("Q1AAA"), step.stationShown);
        EXPECT_EQ(level->value(), step.level);
        auto const rig = nextMessage("RIG.FREQ");
        EXPECT_EQ(rig["BAND"].toString(), step.band);
        EXPECT_EQ(rig["DIAL"].toInteger(), step.dial);
        waitForNorvik();
        if (step.setTo != 0)
            level->setValue(step.setTo);
    }
}

// At a period boundary of the drift-corrected clock the schedule's due
// frequency is offered; the operator's OK tunes the rig there.
TEST_F(WindowBand, AScheduledHopIsOfferedAtAPeriodBoundary)
{
    DriftingDateTimeSingleton::getSingleton()->setDriftInner(3'600'000);
    user.press(QMessageBox::Ok);
    clock->set(utcAt(12, 0, 15));
    auto* const dial = window->findChild<QLabel*>("currentFreq");
    auto const hopped = Radio::pretty_frequency_MHz_string(Radio::Frequency{7078000});
    waitUntil([dial, &hopped] { return dial->text() == hopped; });
    ASSERT_EQ(user.shown().size(), 1u);
    EXPECT_EQ(user.shown()[0].title, "Scheduled Frequency Change");
}

// While a message waits to go out and moving is not allowed, neither a click
// on the waterfall nor a dial shift moves the offset.
TEST_F(WindowBand, AWaitingMessageKeepsTheOffset)
{
    report(7078000);
    auto* const waterfall = window->findChild<WideGraph*>();
    ASSERT_NE(waterfall, nullptr);
    emit waterfall->changeFreq(1200);
    ASSERT_EQ(waterfall->freq(), 1200);
    window->findChild<QPushButton*>("monitorTxButton")->setChecked(true);
    window->findChild<TransmitTextEdit*>("extFreeTextMsgEdit")->setPlainText("CQ");
    window->findChild<QPushButton*>("startTxButton")->setChecked(true);
    auto* const heartbeat = window->findChild<QPushButton*>("hbMacroButton");
    clock->set(utcAt(12, 0, 11));
    waitUntil([heartbeat] { return !heartbeat->isEnabled(); });

    emit waterfall->changeFreq(1500);
    EXPECT_EQ(waterfall->freq(), 1200);
    emit waterfall->qsy(500);
    EXPECT_EQ(waterfall->freq(), 1200);
}

} // namespace
