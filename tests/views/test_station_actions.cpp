/*
 * Tests the static helpers behind the station actions: jumpOffset offers only positive offsets,
 * speedEntryText builds menu labels, driftCorrectionMs turns a drift in seconds into a correction
 * in milliseconds, and classifyAddition sorts a typed callsign or group into what it asks for.
 */
#include "views/StationActions.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

TEST(StationActions, JumpEntriesOnlyForARealOffset)
{
    EXPECT_EQ(StationActions::jumpOffset(1500), 1500);
    // A station added by hand, or heard without an offset, offers no jump to 0 Hz.
    EXPECT_EQ(StationActions::jumpOffset(0), std::nullopt);
    EXPECT_EQ(StationActions::jumpOffset(-1), std::nullopt);
}

TEST(StationActions, SpeedAndDriftEntries)
{
    EXPECT_EQ(StationActions::speedEntryText("NORMAL"), "Jump to Normal speed");
    EXPECT_EQ(StationActions::speedEntryText("SLOW"), "Jump to Slow speed");
    // VELOX names get "wpm"; NORMAL and SLOW are title-cased, while an unknown name is used as
    // given.
    EXPECT_EQ(StationActions::speedEntryText("VELOX 40"), "Jump to VELOX 40 wpm speed");
    EXPECT_EQ(StationActions::speedEntryText("VELOX 60"), "Jump to VELOX 60 wpm speed");
    EXPECT_EQ(StationActions::speedEntryText("X"), "Jump to X speed");

    // The sign flips and seconds become milliseconds: 0.25 gives -250, and -0.0004 rounds to 0.
    EXPECT_EQ(StationActions::driftCorrectionMs(0.25f), -250);
    EXPECT_EQ(StationActions::driftCorrectionMs(-0.0004f), 0);
    EXPECT_EQ(StationActions::driftCorrectionMs(-1.5f), 1500);
}

TEST(StationActions, WhatATypedCallsignAsksFor)
{
    using Kind = StationActions::Addition::Kind;
    struct Case
    {
        std::optional<QString> input;
        Kind kind;
        QString callsign;
        QString error;
    };
    // Input is trimmed and upper-cased before it is classified. Blank or absent input asks for
    // nothing, and a lone "@" is rejected as a group.
    Case const cases[] = {
        {std::nullopt, Kind::Nothing, {}, {}},
        {"   ", Kind::Nothing, {}, {}},
        {"  q1aaa ", Kind::AddStation, "Q1AAA", {}},
        {"@allcall", Kind::ShowAllCall, "@ALLCALL", {}},
        {"@group42", Kind::JoinGroup, "@GROUP42", {}},
        {"@", Kind::Invalid, "@", "@ is not a valid group"},
        {"hello world", Kind::Invalid, "HELLO WORLD",
         "HELLO WORLD is not a valid callsign or group"},
    };
    for (auto const& c : cases) {
        auto const addition = StationActions::classifyAddition(c.input);
        EXPECT_EQ(addition.kind, c.kind) << c.callsign.toStdString();
        EXPECT_EQ(addition.callsign, c.callsign);
        EXPECT_EQ(addition.error, c.error);
    }
}

} // namespace
