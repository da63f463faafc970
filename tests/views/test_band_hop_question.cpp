// The operator's side of band hopping: the settings that arm it again and the
// counting-down question before a scheduled hop.

#include "views/BandHopQuestion.h"

#include "engine/BandHop.h"
#include "engine/StationState.h"
#include "tests/engine/StationConfiguration.h"
#include "tests/support/ScriptedPresenter.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace {

class BandHopQuestionTest : public ::testing::Test
{
protected:
    ScriptedPresenter user;
    StationConfiguration configuration;
    StationState& station = configuration.context().station();
    BandHop bandHop;
    QWidget window;
    BandHopQuestion question{configuration.context(), bandHop, &window};
};

// OK hops: band hopping notes the hop (and is armed again by it), and the
// station retunes; Cancel leaves both as they were.
TEST_F(BandHopQuestionTest, OkHopsAndCancelLeavesTheDial)
{
    Radio::Frequency const before = station.dial();
    user.press(QMessageBox::Cancel);
    question.ask(7078000);
    EXPECT_EQ(station.dial(), before);
    EXPECT_FALSE(bandHop.armed());

    user.press(QMessageBox::Ok);
    question.ask(7078000);
    EXPECT_EQ(station.dial(), Radio::Frequency{7078000});
    EXPECT_EQ(bandHop.frequency(), Radio::Frequency{7078000});
    EXPECT_TRUE(bandHop.armed());

    ASSERT_EQ(user.shown().size(), 2u);
    EXPECT_EQ(user.shown()[1].title, "Scheduled Frequency Change");
    EXPECT_TRUE(user.shown()[1].text.contains("7.078"));
    EXPECT_EQ(user.shown()[1].parent, &window);
}

// An edit of the schedule arms hopping; so does automatic band switching
// turned on, but not turned off.
TEST_F(BandHopQuestionTest, TheSettingsArmHopping)
{
    StationList schedule{nullptr};
    emit configuration->auto_switch_bands_changed(false);
    EXPECT_FALSE(bandHop.armed());
    emit configuration->auto_switch_bands_changed(true);
    EXPECT_TRUE(bandHop.armed());
    bandHop.dialMoved(14078000);
    ASSERT_FALSE(bandHop.armed());
    emit configuration->band_schedule_changed(schedule);
    EXPECT_TRUE(bandHop.armed());
}

} // namespace
