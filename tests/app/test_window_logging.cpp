// Contact logging in the main window, offscreen: the LOG button's dialog, the
// contact it logs handed on to an outside logger on loopback, and the log
// menu's erase entries.

#include "app/UI_Constructor.h"
#include "tests/app/WindowFixture.h"

#include "logging/LogQSO.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitUntil.h"
#include "widgets/TransmitTextEdit.h"

#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QFile>
#include <QLineEdit>
#include <QNetworkDatagram>
#include <QPushButton>
#include <QTableWidget>
#include <QUdpSocket>

#include <gtest/gtest.h>

namespace {

class WindowLogging : public ::testing::Test, public WindowFixture
{
protected:
    WindowLogging()
    {
        EXPECT_TRUE(cobalt.bind(QHostAddress::LocalHost));
        seed({{"Configuration/BroadcastToCobalt", true},
              {"Configuration/CobaltServer", "127.0.0.1"},
              {"Configuration/CobaltServerPort", cobalt.localPort()}});
    }

    static LogQSO* logDialog()
    {
        for (auto* const widget : QApplication::topLevelWidgets())
            if (auto* const dialog = qobject_cast<LogQSO*>(widget))
                return dialog;
        return nullptr;
    }

    QUdpSocket cobalt;
};

TEST_F(WindowLogging, TheLogButtonsContactReachesTheLogsAndTheContestLogger)
{
    build();
    window->findChild<QPushButton*>("logQSOButton")->click();
    LogQSO* const dialog = logDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->findChild<QLineEdit*>("loggedOperator")->text(), "Q1TST");
    dialog->findChild<QLineEdit*>("call")->setText("Q2ABC");
    dialog->accept();

    waitUntil([&] { return cobalt.hasPendingDatagrams(); });
    QByteArray const datagram = cobalt.receiveDatagram().data();
    EXPECT_TRUE(datagram.startsWith("<call:5>Q2ABC ")) << datagram.toStdString();
    EXPECT_TRUE(datagram.endsWith(" <eor>"));
    QFile adif{dataDir().filePath("skyloom_log.adi")};
    ASSERT_TRUE(adif.open(QIODevice::ReadOnly));
    EXPECT_TRUE(adif.readAll().contains("<call:5>Q2ABC "));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(user.shown().empty());
}

// The report sent, as the dialog offers it, is the one the SNR frame carried.
TEST_F(WindowLogging, TheReportSentIsTheOneTheFrameCarries)
{
    seed("CallActivity/Q2ABC",
         QVariantMap{{"snr", 38}, {"utcTimestamp", QDateTime::currentDateTimeUtc()}});
    build();
    auto* const calls = window->findChild<QTableWidget*>("tableWidgetCalls");
    for (int row = 0; row < calls->rowCount(); ++row)
        if (calls->item(row, 0)->data(Qt::UserRole).toString() == "Q2ABC")
            calls->selectRow(row);
    ASSERT_EQ(window->callsignSelected(), "Q2ABC");
    window->findChild<QPushButton*>("logQSOButton")->click();
    LogQSO* const dialog = logDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit*>("call")->text(), "Q2ABC");
    EXPECT_EQ(dialog->findChild<QLineEdit*>("sent")->text(), "+31");
    dialog->reject();
}

// The send button with `text` in the compose box, then the clock at the lead-in
// of the period 12:00:15 keys the transmitter with the message's first frame.
void sendAndKey(UI_Constructor& window, PinnedClock& clock, QString const& text)
{
    auto* const send = window.findChild<QPushButton*>("startTxButton");
    window.findChild<QPushButton*>("monitorTxButton")->setChecked(true);
    window.findChild<TransmitTextEdit*>("extFreeTextMsgEdit")->setPlainText(text);
    send->setChecked(true);
    clock.set(utcAt(12, 0, 14, 850));
    waitUntil([&] { return send->text().startsWith("Sending"); });
}

// The report a frame put on the air is offered as the report sent, for a
// station the window did not hear.
TEST_F(WindowLogging, TheReportSentIsTheOneTheLastTransmittedFrameCarried)
{
    pinClock(utcAt(12, 0, 10));
    build();
    sendAndKey(*window, *clock, "Q2ABC SNR -12");
    window->findChild<QPushButton*>("logQSOButton")->click();
    LogQSO* const dialog = logDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->findChild<QLineEdit*>("sent")->text(), "-12");
    dialog->reject();
}

// A start chosen at an opening that logged nothing is not offered again once
// a transmission has started: the next opening starts from its own now.
TEST_F(WindowLogging, ATransmissionStartsTheNextContactsTimeAfresh)
{
    pinClock(utcAt(12, 0, 10));
    build();
    auto* const logButton = window->findChild<QPushButton*>("logQSOButton");
    logButton->click();
    LogQSO* const dialog = logDialog();
    ASSERT_NE(dialog, nullptr);
    auto* const start = dialog->findChild<QDateTimeEdit*>("start_date_time");
    EXPECT_EQ(start->dateTime(), utcAt(12, 0, 10));
    dialog->reject();

    // Until then the start stays.
    clock->set(utcAt(12, 0, 12));
    logButton->click();
    EXPECT_EQ(start->dateTime(), utcAt(12, 0, 10));
    dialog->reject();

    sendAndKey(*window, *clock, "CQ");
    window->findChild<QPushButton*>("stopTxButton")->click();
    clock->set(utcAt(14, 30, 0));
    logButton->click();
    EXPECT_EQ(start->dateTime(), utcAt(14, 30, 0));
    dialog->reject();
}

TEST_F(WindowLogging, EraseEntriesAskFirst)
{
    build();
    for (auto const& [actionName, file] :
         {std::pair{"actionErase_ALL_TXT", "ALL.TXT"},
          std::pair{"actionErase_skyloom_log_adi", "skyloom_log.adi"}}) {
        QFile created{dataDir().filePath(file)};
        ASSERT_TRUE(created.open(QIODevice::WriteOnly));
        created.close();
        auto* const action = window->findChild<QAction*>(actionName);
        user.press(QMessageBox::No);
        action->trigger();
        EXPECT_TRUE(QFile::exists(created.fileName())) << file;
        user.press(QMessageBox::Yes);
        action->trigger();
        EXPECT_FALSE(QFile::exists(created.fileName())) << file;
        EXPECT_EQ(user.shown().back().text, "Confirm Erase");
        EXPECT_EQ(user.shown().back().informative,
                  QString("Are you sure you want to erase file %1?").arg(file));
    }
}

} // namespace
