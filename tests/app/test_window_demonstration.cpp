// The demonstration mode, offscreen: under a rig name containing "dummy" the
// window fills itself with sample data half a second after it was built, and
// shows it as it would show stations heard on the air.

#include "app/UI_Constructor.h"
#include "tests/app/WindowFixture.h"

#include "engine/Inbox.h"
#include "tests/support/LoggedMessages.h"
#include "tests/support/WaitUntil.h"

#include <QCoreApplication>
#include <QDir>
#include <QTableWidget>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// The rig name, set before the fixture seeds the settings file it names and
// put back after the fixture has removed it.
struct DummyRigName
{
    DummyRigName() { QCoreApplication::setApplicationName("skyloom - dummy"); }
    ~DummyRigName() { QCoreApplication::setApplicationName(name); }
    DummyRigName(DummyRigName const&) = delete;
    DummyRigName& operator=(DummyRigName const&) = delete;

    QString const name = QCoreApplication::applicationName();
};

class WindowDemonstration : public ::testing::Test, private DummyRigName, public WindowFixture
{
};

TEST_F(WindowDemonstration, SampleDataFillsTheViewsAndTheInboxAndTheScratchInboxStaysEmpty)
{
    LoggedMessages log{"demonstrationdata.velox", true};
    build();
    auto* const pane = window->findChild<QTextEdit*>("textEditRX");
    waitUntil([pane] { return pane->toPlainText().contains("WORLD"); });

    auto const text = pane->toPlainText();
    EXPECT_TRUE(text.contains("Q9MMM: Q9AAA SNR -05"));
    // Twice in one second at 780 Hz, once two minutes later: shown twice.
    EXPECT_EQ(text.count("Q9AAA: Q9NNN ACK -12"), 2);
    // A message of several lines is shown on as many lines.
    EXPECT_TRUE(text.contains("(1500) - HELLO\nBRAVE\nNEW\nWORLD")) << text.toStdString();

    Inbox scratch{dataDir().filePath("test.db3")};
    ASSERT_TRUE(scratch.open());
    EXPECT_EQ(scratch.count("test", "$", "%"), 0);
    Inbox inbox{dataDir().filePath("inbox.db3")};
    ASSERT_TRUE(inbox.open());
    EXPECT_EQ(inbox.countUnreadFrom("Q9HHH"), 1);

    // The group messages went through the command processing: both are held
    // for the group.
    waitUntil([&inbox] { return inbox.count("STORE", "$.params.TO", "@GROUP42") == 2; });

    // Beside the scratch inbox's steps, a sample frame decoded.
    EXPECT_TRUE(log.all.contains("Q9AAA to Q9EEE: Q9AAA: Q9EEE SNR? "))
        << log.all.join('\n').toStdString();
}

// The sample data is stamped by the drift-corrected clock, as is the aging of a
// band row's double click, and a station's callsign cell tells in its tooltip
// whom it hears and who hears it.
TEST_F(WindowDemonstration, DriftedSampleDataAndStationTooltips)
{
    pinClock(utcAt(12, 0, 10));
    seed("Configuration/ActivityAging", 10);
    // The stored drift is in force when the window is built, before the sample
    // data's timer can fire however slowly the build runs.
    seed("UI_Constructor/TimeDrift", -20'000);
    build();
    auto* const pane = window->findChild<QTextEdit*>("textEditRX");
    waitUntil([pane] { return pane->toPlainText().contains("WORLD"); });
    // "Now" is 11:59:50.
    EXPECT_TRUE(pane->toPlainText().contains("11:59:50 - (780) - Q9AAA: Q9NNN ACK -12"))
        << pane->toPlainText().toStdString();

    // The first station's records are five minutes old: within the aging.
    auto* const band = window->findChild<QTableWidget*>("tableWidgetRXAll");
    int firstStation = -1;
    for (int row = 0; row < band->rowCount(); ++row)
        if (band->item(row, 0)->data(Qt::UserRole).toInt() == 500)
            firstStation = row;
    ASSERT_GE(firstStation, 0);
    pane->clear();
    emit band->cellDoubleClicked(firstStation, 0);
    EXPECT_TRUE(pane->toPlainText().contains("Q9AAA: Q1TST TEST MESSAGE"))
        << pane->toPlainText().toStdString();

    auto* const calls = window->findChild<QTableWidget*>("tableWidgetCalls");
    QString tooltip;
    for (int row = 0; row < calls->rowCount(); ++row)
        if (auto const* cell = calls->item(row, 1); cell && cell->text() == "Q9AAA")
            tooltip = cell->toolTip();
    ASSERT_TRUE(tooltip.startsWith("<h1>Q9AAA</h1>\n<p><strong>HEARING</strong>: "))
        << tooltip.toStdString();
    auto const lines = tooltip.split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[1].contains("Q9BBB") && lines[1].contains("Q9EEE"));
    EXPECT_TRUE(lines[2].startsWith("<p><strong>HEARD BY</strong>: "));
    EXPECT_TRUE(lines[2].contains("Q1TST") && lines[2].contains("Q9EEE"));
}

} // namespace
