/*
 * Tests a TableOptions object that fills checkable menus with column and sort choices for a band
 * table and a call table, and reports each choice through its changed signal. Menus are built into
 * plain QMenu objects and inspected through their actions' texts and check states, then actions
 * are triggered to see the options change. The minimal labels setting is shared by both tables,
 * while each column choice is kept per table. Sort choices are read from a map keyed by table
 * name, where a leading '-' marks reverse order.
 */
#include "views/TableOptions.h"

#include "tests/support/QtPrinters.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Lists every action's text in menu order, with "--" for a separator, so the whole layout of a
// menu, separators included, compares as one list.
QStringList labels(QMenu const& menu)
{
    QStringList texts;
    for (auto const* action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
    return texts;
}

// Only checked actions are listed; separators are never checked, so they drop out.
QStringList checked(QMenu const& menu)
{
    QStringList texts;
    for (auto const* action : menu.actions())
        if (action->isChecked())
            texts << action->text();
    return texts;
}

// Returns the first action with exactly this text, or nullptr; the tests call through the result
// directly, so a renamed entry crashes the test rather than failing an expectation.
QAction* entry(QMenu const& menu, QString const& text)
{
    for (auto* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

// With no stored settings, both tables show column labels but not minimal ones, and the band table
// offers a subset of the call table's columns.
TEST(TableOptions, FirstStartShowsTheDefaultColumnsAndOrders)
{
    TableOptions options;
    QMenu band, call;
    options.buildShowColumnsMenu(&band, "band");
    options.buildShowColumnsMenu(&call, "call");
    EXPECT_EQ(labels(band),
              (QStringList{"Show Column Labels", "Minimal Column Labels", "--", "Frequency Offset",
                           "Last heard timestamp", "SNR", "Time Delta", "Mode Speed"}));
    EXPECT_EQ(checked(band), (QStringList{"Show Column Labels", "Frequency Offset",
                                          "Last heard timestamp", "SNR"}));
    EXPECT_EQ(labels(call),
              (QStringList{"Show Column Labels", "Minimal Column Labels", "--", "Callsign",
                           "Frequency Offset", "Last heard timestamp", "SNR", "Time Delta",
                           "Mode Speed", "Grid Locator", "Distance", "Azimuth", "Worked Before",
                           "Logged Name", "Logged Comment"}));
    EXPECT_EQ(checked(call), (QStringList{"Show Column Labels", "Callsign", "Frequency Offset",
                                          "Last heard timestamp", "SNR", "Worked Before",
                                          "Logged Name", "Logged Comment"}));

    QMenu bandSort, callSort;
    options.buildBandActivitySortByMenu(&bandSort);
    options.buildCallActivitySortByMenu(&callSort);
    EXPECT_EQ(checked(bandSort), QStringList{"Frequency offset"});
    EXPECT_EQ(checked(callSort), QStringList{"Callsign"});
    // The count is 12 including separators, since labels() lists them as "--".
    EXPECT_EQ(labels(callSort).size(), 12);
    // With minimal labels off, columnLabel returns its argument unchanged, placeholders included.
    EXPECT_EQ(options.columnLabel("Offset"), "Offset");
    EXPECT_EQ(options.columnLabel("%1 Hz"), "%1 Hz");
}

TEST(TableOptions, MinimalLabelsAreOneChoiceForBothTables)
{
    TableOptions options;
    QSignalSpy changed{&options, &TableOptions::changed};
    {
        QMenu band;
        options.buildShowColumnsMenu(&band, "band");
        entry(band, "Minimal Column Labels")->trigger();
        entry(band, "Time Delta")->trigger();
    }
    // One changed signal for each triggered action.
    EXPECT_EQ(changed.size(), 2);
    // Only touched settings appear in the map: minimal labels sits under one key for all tables,
    // while Time Delta sits under a band key, which is why the call menu below checks the first
    // and not the second.
    EXPECT_EQ(options.showColumns(),
              (QVariantMap{{"allminimal_labels", true}, {"bandtdrift", true}}));
    QMenu call;
    options.buildShowColumnsMenu(&call, "call");
    EXPECT_TRUE(entry(call, "Minimal Column Labels")->isChecked());
    EXPECT_FALSE(entry(call, "Time Delta")->isChecked());

    struct Case
    {
        char const* full;
        char const* minimal;
    };
    // Each full label with its form once minimal labels are on; a label with no shorter form comes
    // back unchanged, and the Hz, dB and ms units are dropped so only the placeholder remains.
    Case const cases[] = {{"Offset", "Off"},
                          {"Age", "Age"},
                          {"SNR", "SN"},
                          {"Time Delta", "TD"},
                          {"Speed", "Sp"},
                          {"Callsigns", "Call"},
                          {"Callsigns (%1)", "Call(%1)"},
                          {"Distance", "Dist"},
                          {"Azimuth", "Az"},
                          {"Grid", "Grid"},
                          {"Message(s)", "Message(s)"},
                          {"%1 Hz", "%1"},
                          {"%1 dB", "%1"},
                          {"%1 ms", "%1"}};
    for (auto const& c : cases)
        EXPECT_EQ(options.columnLabel(c.full), c.minimal) << c.full;
}

TEST(TableOptions, SortChoices)
{
    TableOptions options;
    // Only one leading '-' is taken as reverse, so "--timestamp" means reverse order by
    // "-timestamp".
    options.setSortByMap({{"callActivity", "-snr"}, {"bandActivity", "--timestamp"}});
    auto const snr = options.getSortByReverse("callActivity", "callsign");
    EXPECT_EQ(snr.by, "snr");
    EXPECT_TRUE(snr.reverse);
    auto const twice = options.getSortByReverse("bandActivity", "offset");
    EXPECT_EQ(twice.by, "-timestamp");
    EXPECT_TRUE(twice.reverse);
    // A table with no entry in the map falls back to the given default.
    EXPECT_EQ(options.getSortBy("other", "offset"), "offset");

    QMenu call, band;
    options.buildCallActivitySortByMenu(&call);
    options.buildBandActivitySortByMenu(&band);
    EXPECT_EQ(checked(call), QStringList{"SNR (strongest first)"});
    // The band entry "--timestamp" matches the key of no menu entry, so nothing is checked.
    EXPECT_TRUE(checked(band).isEmpty()) << "a key no entry has checks none";

    QSignalSpy changed{&options, &TableOptions::changed};
    // Triggering a sort entry stores its key, here "-distance", under the table's name, moves the
    // check mark and emits changed once.
    entry(call, "Distance (farthest first)")->trigger();
    EXPECT_EQ(options.getSortBy("callActivity", "callsign"), "-distance");
    EXPECT_EQ(checked(call), QStringList{"Distance (farthest first)"});
    EXPECT_EQ(changed.size(), 1);
}

} // namespace
