// The form's station controls and the station model, kept alike.

#include "views/StationBindings.h"

#include "tests/engine/StationConfiguration.h"

#include <QAction>
#include <QActionGroup>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

using Switch = StationState::Switch;

class StationBindingsTest : public ::testing::Test
{
protected:
    StationBindingsTest()
    {
        for (auto* action : {&autoReply, &heartbeat, &normal, &fast, &turbo})
            action->setCheckable(true);
        for (auto* button : {&cq, &send, &tune})
            button->setCheckable(true);
        for (auto* action : {&normal, &fast, &turbo})
            submodes.addAction(action);
        level.setRange(0, 450);
        level.setValue(120);
    }

    void bind()
    {
        StationBindings::bind(
            station,
            {{{Switch::AutoReply, &autoReply}, {Switch::Heartbeat, &heartbeat}},
             {{Switch::CqTimer, &cq}, {Switch::Send, &send}},
             &tune,
             &level,
             {{Varicode::Normal, &normal}, {Varicode::Fast, &fast}, {Varicode::Turbo, &turbo}}});
    }

    StationConfiguration configuration;
    StationState& station = configuration.context().station();
    QAction autoReply, heartbeat, normal, fast, turbo;
    QActionGroup submodes{nullptr};
    QPushButton cq, send, tune;
    QSlider level;
};

// The model starts from the form's states and level; the tune button and the
// submode actions start from the model's.
TEST_F(StationBindingsTest, TheModelStartsFromTheForm)
{
    autoReply.setChecked(true);
    cq.setChecked(true);
    turbo.setChecked(true);
    tune.setChecked(true);
    bind();
    EXPECT_TRUE(station.isOn(Switch::AutoReply));
    EXPECT_TRUE(station.isOn(Switch::CqTimer));
    EXPECT_FALSE(station.isOn(Switch::Heartbeat));
    EXPECT_FALSE(station.isOn(Switch::Send));
    EXPECT_EQ(station.outputLevel(), 120);
    EXPECT_FALSE(tune.isChecked());
    EXPECT_TRUE(normal.isChecked());
    EXPECT_FALSE(turbo.isChecked());
}

// Each change of the model shows on its own control only, whoever made it.
TEST_F(StationBindingsTest, EachChangeOfTheModelShowsOnItsControl)
{
    bind();
    station.setOn(Switch::Heartbeat, true);
    EXPECT_TRUE(heartbeat.isChecked());
    EXPECT_FALSE(autoReply.isChecked());
    station.setOn(Switch::Send, true);
    EXPECT_TRUE(send.isChecked());
    EXPECT_FALSE(cq.isChecked());
    station.setOn(Switch::Send, false);
    EXPECT_FALSE(send.isChecked());

    station.setTuning(true);
    EXPECT_TRUE(tune.isChecked());
    station.setOutputLevel(300);
    EXPECT_EQ(level.value(), 300);

    ASSERT_TRUE(station.setSubmode(Varicode::Fast));
    EXPECT_TRUE(fast.isChecked());
    EXPECT_FALSE(normal.isChecked());
    // A submode without an action here leaves none checked.
    ASSERT_TRUE(station.setSubmode(Varicode::Slow));
    EXPECT_FALSE(normal.isChecked() || fast.isChecked() || turbo.isChecked());
}

} // namespace
