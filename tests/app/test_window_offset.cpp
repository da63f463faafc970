// The audio offset in the main window, offscreen: the offset slider shows the
// offset (and while keyed in split the transmit audio), but only the
// operator's moves of it move the offset; a split transmission keeps its
// offset, XIT and transmit dial on a real rig (Hamlib's dummy behind rigctld).

#include "app/OffsetSliderWidget.h"
#include "app/UI_Constructor.h"
#include "tests/app/WindowFixture.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/Rigctld.h"
#include "tests/support/WaitUntil.h"
#include "waterfall/WideGraph.h"

#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

class WindowOffset : public ::testing::Test, public WindowFixture
{
protected:
    WindowOffset() { pinClock(utcAt(12, 0, 10)); }

    Styles::OffsetSliderWidget* offsetSlider() const
    {
        return window->findChild<Styles::OffsetSliderWidget*>();
    }
    // The value the offset slider shows beside its handle.
    QString shown() const
    {
        for (auto const* const label : offsetSlider()->findChildren<QLabel*>())
            if (label->text().endsWith(" Hz"))
                return label->text();
        return {};
    }
    // The station's offset, as the waterfall marks it.
    int offset() const { return window->findChild<WideGraph*>()->freq(); }
};

// Set Offset takes any offset from 0 Hz; one above the slider's 3000 Hz is
// shown in the slider's value with the handle at its end, and kept. The
// waterfall marks it, also above its offset box's 5000 Hz.
TEST_F(WindowOffset, AnOffsetBeyondTheSlidersRangeIsShownNotMoved)
{
    build();
    for (int const hz : {4000, 6000}) {
        SCOPED_TRACE(hz);
        user.then([hz](QDialog& dialog) {
            dynamic_cast<QInputDialog&>(dialog).setTextValue(QString::number(hz));
            return int{QDialog::Accepted};
        });
        window->findChild<QAction*>("actionSetOffset")->trigger();
        EXPECT_EQ(offset(), hz);
        EXPECT_EQ(shown(), QString{"%1 Hz"}.arg(hz));
        EXPECT_EQ(offsetSlider()->slider()->value(), 3000);
    }

    // The operator's move of the slider moves the offset.
    offsetSlider()->slider()->setValue(1200);
    EXPECT_EQ(offset(), 1200);
    EXPECT_EQ(shown(), "1200 Hz");
}

// Keyed in split with TX QSY allowed, the slider shows the transmit audio
// (offset 1000 Hz plus the XIT of 500 Hz) at every report of the keyed rig,
// and the station keeps its offset and XIT.
TEST_F(WindowOffset, ASplitTransmissionKeepsItsOffsetAndXit)
{
    Rigctld rigctld;
    ASSERT_TRUE(rigctld.listening());
    ASSERT_EQ(rigctld.ask("F 7078000"), QStringList{"RPRT 0"});
    seed({{"Common/Freq", 1000},
          {"Configuration/Rig", "Hamlib NET rigctl"},
          {"Configuration/CATNetworkPort", rigctld.address()},
          {"Configuration/PTTMethod", "PTT_method_CAT"},
          {"Configuration/SplitMode", "split_mode_rig"},
          {"Configuration/TxQSYAllowed", true}});
    build();
    // Receiving, the rig transmits on its dial less the XIT.
    waitUntil([&] { return rigctld.ask("i") == QStringList{"7077500"}; });
    EXPECT_EQ(shown(), "1000 Hz");

    window->findChild<QPushButton*>("monitorTxButton")->setChecked(true);
    window->findChild<QTextEdit*>("extFreeTextMsgEdit")->setPlainText("CQ");
    window->findChild<QPushButton*>("startTxButton")->setChecked(true);
    clock->set(utcAt(12, 0, 14, 850));
    waitUntil([&] { return rigctld.ask("t") == QStringList{"1"}; });

    Transceiver::TransceiverState keyed;
    keyed.online = true;
    keyed.frequency = 7078000;
    keyed.tx_frequency = 7077500;
    keyed.split = Transceiver::SplitState::on;
    keyed.ptt = true;
    for (int report = 1; report <= 2; ++report) {
        SCOPED_TRACE(report);
        ASSERT_TRUE(drive().rigReports(keyed));
        EXPECT_EQ(shown(), "1500 Hz");
        EXPECT_EQ(offset(), 1000);
    }

    // A dial step, which the rig takes after whatever was sent to it before,
    // puts the transmit dial the kept XIT below the new dial.
    window->findChild<QPushButton*>("dialFreqUpButton")->click();
    waitUntil([&] { return rigctld.ask("f") == QStringList{"7078250"}; });
    EXPECT_EQ(rigctld.ask("i"), QStringList{"7077750"});
    EXPECT_EQ(offset(), 1000);

    // The window lets go of the rig before rigctld goes.
    closeAndDestroy();
}

} // namespace
