// The start time and report sent the log dialog is opened with.

#include "logging/ContactDraft.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

QDateTime at(int minute)
{
    return QDateTime{QDate{2026, 1, 2}, QTime{12, minute}, QTimeZone::utc()};
}

TEST(ContactDraft, TheStartIsKeptFromTheFirstOpeningUntilTheContactIsLogged)
{
    ContactDraft draft;
    EXPECT_EQ(draft.start(at(5), {}), at(5));
    EXPECT_EQ(draft.start(at(9), {}), at(5));
    // The moment the station was first selected comes first.
    EXPECT_EQ(draft.start(at(10), at(2)), at(2));
    EXPECT_EQ(draft.start(at(11), {}), at(2));
    draft.logged();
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
    draft.logged();
    EXPECT_EQ(draft.reportSent(std::nullopt), "-07");
    // As it goes on the air: clamped to what the frame carries.
    EXPECT_EQ(draft.reportSent(-49), "-30");
    EXPECT_EQ(draft.reportSent(12), "+12");
}

} // namespace
