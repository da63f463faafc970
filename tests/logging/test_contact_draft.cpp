// The start time and report sent the log dialog is opened with.

#include "logging/ContactDraft.h"

#include "codec/DecodedText.h"
#include "codec/Varicode.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QDateTime at(int minute)
{
    return QDateTime{QDate{2026, 1, 2}, QTime{12, minute}, QTimeZone::utc()};
}

TEST(ContactDraft, TheStartIsKeptFromTheFirstOpeningUntilTheDraftRestarts)
{
    ContactDraft draft;
    EXPECT_EQ(draft.start(at(5), {}), at(5));
    EXPECT_EQ(draft.start(at(9), {}), at(5));
    // The moment the station was first selected comes first.
    EXPECT_EQ(draft.start(at(10), at(2)), at(2));
    EXPECT_EQ(draft.start(at(11), {}), at(2));
    draft.restart();
    EXPECT_EQ(draft.start(at(12), {}), at(12));
}

TEST(ContactDraft, TheReportSentIsTheLastOneOfAStationHeardWellEnough)
{
    ContactDraft draft;
    EXPECT_EQ(draft.reportSent(std::nullopt), "");
    EXPECT_EQ(draft.reportSent(-7), "-07");
    // Heard too weakly, or not at all: the report given last stays, also one
    // of an earlier station and past the logging of its contact.
    EXPECT_EQ(draft.reportSent(-50), "-07");
    draft.restart();
    EXPECT_EQ(draft.reportSent(std::nullopt), "-07");
    // As it goes on the air: clamped to what the frame carries.
    EXPECT_EQ(draft.reportSent(-49), "-30");
    EXPECT_EQ(draft.reportSent(12), "+12");
}

// The frames of a message the station sends, as the transmit side puts them
// on the air one by one.
void send(ContactDraft& draft, QString const& text)
{
    auto const frames = Varicode::buildMessageFrames(u"Q1TST"_s, u"FN42"_s, {}, text, false, false,
                                                     Varicode::Normal);
    ASSERT_FALSE(frames.isEmpty()) << text.toStdString();
    for (auto const& [frame, bits] : frames)
        draft.frameSent(DecodedText{frame, bits, Varicode::Normal});
}

TEST(ContactDraft, TheReportSentIsTheOneTheLastReportingFrameCarried)
{
    ContactDraft draft;
    struct Case
    {
        QString sent;
        QString report; // offered next when the station was not heard
    };
    Case const cases[] = {
        {u"Q2ABC SNR -12"_s, u"-12"_s},
        {u"Q2ABC HEARTBEAT SNR +05"_s, u"+05"_s},
        // Frames without a report leave the last one.
        {u"Q2ABC SNR?"_s, u"+05"_s},
        {u"CQ CQ CQ"_s, u"+05"_s},
        {u"Q2ABC HELLO, YOU ARE -20 HERE"_s, u"+05"_s},
        {u"Q3XYZ SNR -03"_s, u"-03"_s},
    };
    for (auto const& c : cases) {
        send(draft, c.sent);
        EXPECT_EQ(draft.reportSent(std::nullopt), c.report) << c.sent.toStdString();
    }
    // A station heard well enough at the opening gives its own.
    EXPECT_EQ(draft.reportSent(-15), u"-15"_s);
    send(draft, u"Q2ABC SNR -12"_s);
    EXPECT_EQ(draft.reportSent(-50), u"-12"_s);
}

} // namespace
