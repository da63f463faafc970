/*
 * Tests DirectedQueryMenu::build through a fixture whose hooks stand in for the window. The
 * selected callsign comes from selected, the reports from heard, and the reply text is fixed.
 * Compose records the text and the placeholder flag, and send counts calls. build() refills the
 * menu and returns only its non-separator entries; entry() rebuilds the menu and picks an entry by
 * the start of its label. The tests check the layout, the enabled states, what triggering each
 * entry composes, and how the settings change it.
 */
#include "views/DirectedQueryMenu.h"

#include "tests/engine/StationConfiguration.h"
#include "tests/support/QtPrinters.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include <map>

namespace {

class DirectedQueryMenuTest : public ::testing::Test
{
protected:
    // Takes settings values so that a derived fixture can start from other settings.
    explicit DirectedQueryMenuTest(StationConfiguration::Values const& values = {})
        : configuration{values}
    {
        // The hooks read the fixture's fields when an action fires, not when the menu is built, so
        // later changes to selected or heard are seen.
        hooks.selectedCallsign = [this] { return selected; };
        // Returns no value for a station that was never heard.
        hooks.snrOf = [this](QString const& call) -> std::optional<int> {
            auto const it = heard.find(call);
            if (it == heard.end())
                return std::nullopt;
            return it->second;
        };
        hooks.replyText = [] { return QStringLiteral("HW CPY?"); };
        hooks.compose = [this](QString const& text, bool placeholder) {
            composed = text;
            selectsPlaceholder = placeholder;
        };
        hooks.send = [this] { ++sends; };
    }

    // Clearing first keeps repeated builds from appending entries, and dropping separators makes
    // the indices count entries only.
    QList<QAction*> build(bool allCall = false)
    {
        menu.clear();
        DirectedQueryMenu::build(&menu, allCall, *configuration, hooks);
        QList<QAction*> entries;
        for (auto* action : menu.actions())
            if (!action->isSeparator())
                entries << action;
        return entries;
    }
    // Returns nullptr when no entry's label starts with labelStart.
    QAction* entry(QString const& labelStart)
    {
        for (auto* action : build())
            if (action->text().startsWith(labelStart))
                return action;
        return nullptr;
    }

    StationConfiguration configuration;
    DirectedQueryMenu::Hooks hooks;
    QMenu menu;
    QString selected = "Q1AAA";
    std::map<QString, int> heard{{"Q1AAA", -7}};
    // The sentinel shows whether compose was called at all.
    QString composed = "UNTOUCHED";
    bool selectsPlaceholder = false;
    int sends = 0;
};

TEST_F(DirectedQueryMenuTest, HoldsTwentySevenEntriesInFourGroups)
{
    auto const entries = build();
    ASSERT_EQ(entries.size(), 27);
    EXPECT_EQ(entries[0]->text(), "Send a directed message to selected callsign");
    EXPECT_EQ(entries[4]->text(), "GRID FN42 - Send my current station Maidenhead grid locator");
    EXPECT_EQ(entries[5]->text(), "SNR? - What is my signal report?");
    EXPECT_EQ(entries[10]->text(), ">[MESSAGE] - Please relay this message to its destination");
    EXPECT_EQ(entries[26]->text(), "DIT DIT - End of contact / Two bits");
    QList<int> separatorsAfter;
    int index = 0;
    for (auto* action : menu.actions()) {
        if (action->isSeparator())
            separatorsAfter << index;
        else
            ++index;
    }
    // Separators after the 1st, 5th and 16th entries split the 27 entries into groups of 1, 4, 11
    // and 11.
    EXPECT_EQ(separatorsAfter, (QList<int>{1, 5, 16}));
}

TEST_F(DirectedQueryMenuTest, GroupsOfEveryoneCannotBeAskedQuestions)
{
    auto enabled = [](QList<QAction*> const& entries) {
        QString states;
        for (auto* action : entries)
            states += action->isEnabled() ? '1' : '0';
        return states;
    };
    // Station information is empty, the station Q1AAA has been heard.
    EXPECT_EQ(enabled(build(false)), "111011111111111111111111111");
    // For an all-call the eight entries from index 5 (SNR? onward) are disabled, on top of entry
    // 3.
    EXPECT_EQ(enabled(build(true)), "111010000000011111111111111");
    selected.clear();
    // With no station selected, the third entry turns off and the first two stay on.
    EXPECT_EQ(enabled(build(false)).left(3), "110");
}

TEST_F(DirectedQueryMenuTest, ChoosingAnEntryComposesForTheStationSelectedThen)
{
    struct Case
    {
        char const* label;
        QString composed;
        bool placeholder;
        int sends;
    };
    Case const cases[] = {
        {"Send a directed", "Q2BBB ", false, 0},
        {"Reply", "Q2BBB HW CPY?", false, 0},
        {"SNR - Send", "Q2BBB SNR -12", false, 1},
        {"GRID FN42", "Q2BBB GRID FN42", false, 1},
        {"MSG [MESSAGE]", "Q2BBB MSG [MESSAGE]", true, 0},
        {">[MESSAGE]", "Q2BBB>[MESSAGE]", true, 0},
        {"QUERY MSGS", "Q2BBB QUERY MSGS", true, 0},
        {"AGN?", "Q2BBB AGN?", false, 1},
    };
    // Q2BBB's report of -12 differs from Q1AAA's -7, so "SNR -12" shows that the report of the
    // newly selected station was used.
    heard["Q2BBB"] = -12;
    for (auto const& c : cases) {
        selected = "Q1AAA";
        auto* const action = entry(c.label);
        ASSERT_NE(action, nullptr) << c.label;
        selected = "Q2BBB"; // the selection moved after the menu opened
        sends = 0;
        action->trigger();
        EXPECT_EQ(composed, c.composed) << c.label;
        EXPECT_EQ(selectsPlaceholder, c.placeholder) << c.label;
        EXPECT_EQ(sends, c.sends) << c.label;
    }
}

TEST_F(DirectedQueryMenuTest, NothingIsComposedWithoutAStationOrItsReport)
{
    // A report of 99 leaves the value empty, and 38 is clamped to +31.
    heard["Q1AAA"] = 99; // no measurement
    entry("SNR - Send")->trigger();
    EXPECT_EQ(composed, "Q1AAA SNR ");
    heard["Q1AAA"] = 38; // beyond what the frame carries
    entry("SNR - Send")->trigger();
    EXPECT_EQ(composed, "Q1AAA SNR +31");

    composed = "UNTOUCHED";
    // The action is taken while the station is still heard; once the station is forgotten,
    // triggering it composes nothing.
    auto* const report = entry("SNR - Send");
    heard.erase("Q1AAA");
    report->trigger();
    EXPECT_EQ(composed, "UNTOUCHED");

    // Clearing the selection after the menu is built makes AGN? neither compose nor send.
    auto* const agn = entry("AGN?");
    selected.clear();
    sends = 0;
    agn->trigger();
    EXPECT_EQ(composed, "UNTOUCHED");
    EXPECT_EQ(sends, 0);
}

// Starts with sending at once off, an empty grid and the station information "QRP".
class QuietQueryMenuTest : public DirectedQueryMenuTest
{
protected:
    QuietQueryMenuTest()
        : DirectedQueryMenuTest{{{"TransmitDirected", false}, {"MyGrid", ""}, {"MyInfo", "QRP"}}}
    {
    }
};

TEST_F(QuietQueryMenuTest, SettingsDecideTheStationEntriesAndWhetherToSend)
{
    auto const entries = build();
    // INFO is enabled because station information is set; GRID is disabled for the empty grid, and
    // its label keeps the blank left where the grid would be.
    EXPECT_EQ(entries[3]->text(), "INFO - Send my station information");
    EXPECT_TRUE(entries[3]->isEnabled());
    EXPECT_EQ(entries[4]->text(), "GRID  - Send my current station Maidenhead grid locator");
    EXPECT_FALSE(entries[4]->isEnabled());

    entries[3]->trigger();
    EXPECT_EQ(composed, "Q1AAA INFO QRP");
    entry("AGN?")->trigger();
    EXPECT_EQ(composed, "Q1AAA AGN?");
    // With sending at once off, even AGN?, which sends under the default settings, does not send.
    EXPECT_EQ(sends, 0);
}

} // namespace
