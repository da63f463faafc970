/*
 * Tests build_message_frames, which turns one typed line plus station settings into a list of
 * frames, each paired with flag bits: 1 on the first frame, 2 on the last and 4 on fast frames.
 * Framing bundles the settings with their defaults, and describe unpacks each frame by trying the
 * fast, heartbeat, compound and directed decoders in turn before falling back to data, so each
 * expected line reads as flags, kind and fields. The cases cover addressing, identification,
 * upper-casing, checksums and what MessageInfo receives.
 */
#include "core/message_framing.h"

#include "core/callsign_tests.h"
#include "core/data_frames.h"
#include "core/varicode_packing.h"

#include <gtest/gtest.h>

using namespace veloxcore::protocol::varicode;

namespace {

// Puts a bar between parts; an empty first part adds no bar, while later empty parts show as bare
// bars, as in Q1ABC||.
std::string joined(const std::vector<std::string>& parts)
{
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : "|") + part;
    return text;
}

// One line per frame: its bits, its kind and what it unpacks to.
std::vector<std::string> describe(const MessageFrames& frames)
{
    std::vector<std::string> lines;
    for (const auto& [frame, bits] : frames) {
        std::string kind;
        bool cq = false;
        // Order matters: each unpacker returns an empty result for a frame of another kind, and
        // data is the fallback when none matches.
        if (bits & FastDataFrame)
            kind = "fast:" + unpack_fast_data_message(frame);
        else if (auto hb = unpack_heartbeat_message(frame, nullptr, &cq, nullptr); !hb.empty())
            kind = std::string(cq ? "cq:" : "hb:") + joined(hb);
        else if (auto compound = unpack_compound_message(frame, nullptr, nullptr, nullptr);
                 !compound.empty())
            kind = "compound:" + joined(compound);
        else if (auto directed = unpack_directed_message(frame, nullptr); !directed.empty())
            kind = "directed:" + joined(directed);
        else
            kind = "data:" + unpack_data_message(frame);
        lines.push_back(std::to_string(bits) + " " + kind);
    }
    return lines;
}

using Lines = std::vector<std::string>;

// By default this is station Q1ABC in grid FN30 with no station selected; tests change fields and
// frame lines through operator().
struct Framing
{
    std::string mycall = "Q1ABC";
    std::string mygrid = "FN30";
    std::string selected;
    bool identify = false;
    bool force_data = false;
    int submode = 0;

    MessageFrames frames(const std::string& text, MessageInfo* info = nullptr) const
    {
        return build_message_frames(mycall, mygrid, selected, text, identify, force_data, submode,
                                    info);
    }
    Lines operator()(const std::string& text) const { return describe(frames(text)); }
};

TEST(MessageFraming, FlagsMarkFirstLastAndFastFrames)
{
    Framing framing;
    EXPECT_EQ(framing("HI"), (Lines{"3 data:HI"}));
    EXPECT_EQ(framing("Q2XYZ SNR?"), (Lines{"3 directed:Q1ABC|Q2XYZ| SNR?"}));
    framing.submode = 8;
    EXPECT_EQ(framing("HI"), (Lines{"7 fast:HI"}));

    const auto long_text = framing.frames("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG AGAIN");
    ASSERT_GT(long_text.size(), 2u);
    for (std::size_t i = 0; i < long_text.size(); ++i) {
        // Every frame of the long text is fast (4), plus 1 on the first and 2 on the last, so
        // three frames would give 5, 4, 6.
        const int expected = 4 | (i == 0 ? 1 : 0) | (i + 1 == long_text.size() ? 2 : 0);
        EXPECT_EQ(long_text[i].second, expected) << i;
    }
}

// An empty line sends nothing, except to a selected station: that one is called with its
// callsign and a blank.
TEST(MessageFraming, EmptyLinesCallTheSelectedStation)
{
    Framing framing;
    EXPECT_TRUE(framing("").empty());
    // The own callsign with a colon and blank leaves nothing to send.
    EXPECT_TRUE(framing("Q1ABC: ").empty());
    framing.selected = "Q2XYZ";
    const Framing unaddressed;
    // With a station selected, each of these frames the same as the line Q2XYZ followed by a
    // blank.
    for (const char* text : {"", "Q1ABC: ", "Q1ABC "}) {
        EXPECT_EQ(framing(text), unaddressed("Q2XYZ ")) << text;
        EXPECT_EQ(framing(text), (Lines{"3 directed:Q1ABC|Q2XYZ|  "})) << text;
    }
    framing.force_data = true;
    EXPECT_TRUE(framing("").empty());
}

TEST(MessageFraming, WhatNoFrameCanCarryGoesAsQuestionMarks)
{
    Framing framing;
    // A tab and control bytes become question marks in data and fast frames alike.
    EXPECT_EQ(framing("\t"), (Lines{"3 data:?"}));
    EXPECT_EQ(framing("HI\x01\x02"), (Lines{"3 data:HI??"}));
    framing.submode = 2;
    EXPECT_EQ(framing("A\tB"), (Lines{"7 fast:A?B"}));
}

TEST(MessageFraming, OwnCallsignInFrontIsDropped)
{
    const Framing framing;
    EXPECT_EQ(framing("Q1ABC: HELLO"), framing("HELLO"));
    EXPECT_EQ(framing("Q1ABC HELLO"), framing("HELLO"));
    EXPECT_EQ(framing("HELLO"), (Lines{"3 data:HELLO"}));
}

TEST(MessageFraming, SelectedCallsignAddressesUnaddressedLines)
{
    Framing framing;
    framing.selected = "Q2XYZ";
    Framing unaddressed;
    struct Case
    {
        const char* text;
        const char* sent;
    };
    // Lines that already start with an address (a beacon, an @ group, a compound or full callsign)
    // go as typed; others get the selected callsign in front, without doubling a leading blank,
    // and neither Q3A nor a grid counts as an address.
    const Case cases[] = {
        {"CQ CQ CQ", "CQ CQ CQ"},
        {"HB FN30", "HB FN30"},
        {"@ALLCALL SNR?", "@ALLCALL SNR?"},
        {"`QA/Q3ABC FN31", "`QA/Q3ABC FN31"},
        {"Q2XYZ SNR?", "Q2XYZ SNR?"},
        {"Q3ABC SNR?", "Q3ABC SNR?"},
        {"HELLO", "Q2XYZ HELLO"},
        {"Q3A SNR?", "Q2XYZ Q3A SNR?"},
        {" SNR?", "Q2XYZ SNR?"},
        {"FN30 IS MY GRID", "Q2XYZ FN30 IS MY GRID"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(framing(c.text), unaddressed(c.sent)) << c.text;
}

TEST(MessageFraming, ForcedDataIsOnlyData)
{
    Framing framing;
    framing.selected = "Q2XYZ";
    framing.identify = true;
    framing.force_data = true;
    // Neither the selected callsign nor identification is added; the whole line goes as data.
    EXPECT_EQ(framing("Q3ABC SNR?"), (Lines{"3 data:Q3ABC SNR?"}));
    framing.submode = 1;
    EXPECT_EQ(framing("CQ CQ CQ"), (Lines{"7 fast:CQ CQ CQ"}));
}

TEST(MessageFraming, IdentifiesFreeText)
{
    Framing framing;
    framing.identify = true;
    // Identification puts the own callsign and a colon in front of free text unless the text
    // already names it; directed frames carry it already.
    EXPECT_EQ(framing("HELLO"), (Lines{"3 data:Q1ABC: HELLO"}));
    EXPECT_EQ(framing("HELLO Q1ABC"), (Lines{"3 data:HELLO Q1ABC"})) << "already named";
    EXPECT_EQ(framing("Q2XYZ SNR?"), (Lines{"3 directed:Q1ABC|Q2XYZ| SNR?"}));
}

TEST(MessageFraming, AfterADirectedFrameTheRestIsData)
{
    const Framing framing;
    // Only the first frame is directed; the remaining text goes as data even though it reads as
    // another directed line.
    EXPECT_EQ(framing("Q2XYZ SNR? Q3ABC SNR?"),
              (Lines{"1 directed:Q1ABC|Q2XYZ| SNR?", "2 data:Q3ABC SNR?"}));
    // After a beacon the rest is tried as every kind again.
    EXPECT_EQ(framing("CQ `QA/Q3ABC FN31"), (Lines{"1 cq:Q1ABC||", "2 compound:QA/Q3ABC|| FN31"}));
}

// Text after a beacon's keyword and grid goes out in the following frames.
TEST(MessageFraming, NothingAfterABeaconIsLost)
{
    const Framing framing;
    // CQ DX leaves the grid field empty and the rest goes as data; with a grid after the keyword
    // the whole line fits one frame.
    EXPECT_EQ(framing("CQ DX PSE QSY"), (Lines{"1 cq:Q1ABC||", "2 data: PSE QSY"}));
    EXPECT_EQ(framing("cq dx fn30"), framing("CQ DX FN30"));
    EXPECT_EQ(framing("CQ DX FN30"), (Lines{"3 cq:Q1ABC||FN30"}));

    Framing unframable_call = framing;
    unframable_call.mycall = "ABCDEFGHIJKL";
    // A twelve-character callsign cannot go in a beacon frame, so no frame may unpack as one.
    for (const auto& line : unframable_call("CQ DX"))
        EXPECT_EQ(line.find("cq:"), std::string::npos) << line;
}

TEST(MessageFraming, ChecksumsBufferedCommands)
{
    const Framing framing;
    MessageInfo info{"unset", "unset", "unset"};
    // The blanks between MSG and the text are trimmed, and the data ends with a blank and
    // checksum16 of the text; info records the recipient, the command with its leading blank, and
    // no number.
    EXPECT_EQ(
        describe(framing.frames("Q2XYZ MSG   HELLO WORLD", &info)),
        (Lines{"1 directed:Q1ABC|Q2XYZ| MSG", "2 data:HELLO WORLD " + checksum16("HELLO WORLD")}));
    EXPECT_EQ(info.to, "Q2XYZ");
    EXPECT_EQ(info.command, " MSG");
    EXPECT_EQ(info.number, "");

    EXPECT_EQ(framing("@APRSIS MSG HELLO"),
              (Lines{"1 directed:Q1ABC|@APRSIS| MSG", "2 data:HELLO"}));
    EXPECT_EQ(framing("Q2XYZ ACK  73"), (Lines{"1 directed:Q1ABC|Q2XYZ| ACK", "2 data:73"}))
        << "not checksummed, but its text is trimmed";
}

TEST(MessageFraming, SnrNumbersReachTheInfo)
{
    const Framing framing;
    MessageInfo info;
    // The SNR value goes in the directed frame's own field, and info.number gets it with a leading
    // blank.
    EXPECT_EQ(describe(framing.frames("Q2XYZ SNR -12", &info)),
              (Lines{"3 directed:Q1ABC|Q2XYZ| SNR|-12"}));
    EXPECT_EQ(info.number, " -12");

    MessageInfo untouched{"a", "b", "c"};
    // A line without a recipient leaves info as it was.
    framing.frames("HELLO", &untouched);
    EXPECT_EQ(untouched.to, "a");
}

TEST(MessageFraming, LinesAreFramedInCapitals)
{
    Framing framing;
    EXPECT_EQ(framing("q2xyz msg hello"), framing("Q2XYZ MSG HELLO"));
    EXPECT_EQ(framing("hello world"), (Lines{"3 data:HELLO WORLD"}));
    framing.mycall = "q1abc";
    // An own callsign typed in lower case is still recognised and dropped.
    EXPECT_EQ(framing("q1abc: cq dx"), (Lines{"3 cq:Q1ABC||"}));
    // A directed line in lower case names its recipient: no identification goes in front.
    framing.identify = true;
    EXPECT_EQ(framing("Q2XYZ msg HI"),
              (Lines{"1 directed:Q1ABC|Q2XYZ| MSG", "2 data:HI " + checksum16("HI")}));
}

TEST(MessageFraming, RelaysAreChecksummed)
{
    const Framing framing;
    const auto frames = framing.frames("Q2XYZ >Q3ABC HI");
    // The relay marker is the command; the relayed text and its checksum follow in data frames,
    // joined here in order.
    ASSERT_EQ(describe(frames).front(), "1 directed:Q1ABC|Q2XYZ|>");
    std::string relayed;
    for (std::size_t i = 1; i < frames.size(); ++i)
        relayed += unpack_data_message(frames[i].first);
    EXPECT_EQ(relayed, "Q3ABC HI " + checksum16("Q3ABC HI"));
}

TEST(MessageFraming, CompoundCallsignsTravelInCompoundFrames)
{
    Framing framing;
    framing.mycall = "QA/Q1ABC";
    // A compound own callsign goes with the grid in a first compound frame, and the recipient and
    // command follow in a second.
    EXPECT_EQ(framing("Q2XYZ SNR?"),
              (Lines{"1 compound:QA/Q1ABC|| FN30", "2 compound:Q2XYZ|| SNR?"}));

    framing.mycall = "Q1ABC";
    // The SNR value comes out zero-padded to two digits.
    EXPECT_EQ(framing("QA/Q2XYZ SNR -5"),
              (Lines{"1 compound:Q1ABC|| FN30", "2 compound:QA/Q2XYZ|| SNR|-05"}));

    // A recipient that no compound frame can carry: the rest of the line would go out
    // addressed to nobody, so nothing goes.
    ASSERT_TRUE(is_compound_callsign("@/Q2AAQBBB"));
    EXPECT_TRUE(framing("@/Q2AAQBBB MSG HI").empty());
}

} // namespace
