/*
 * Drives the VELOXMessageBox helpers against a ScriptedPresenter, which records every box shown
 * and answers with the button queued by press. The first test checks which default button each
 * helper picks and that buttons, icon and application-name title pass through. The second checks
 * the answer returned.
 */
#include "settings/VELOXMessageBox.h"

#include "tests/support/ScriptedPresenter.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

TEST(VELOXMessageBox, DefaultButtonIsTheGivenOneOrTheFirstAcceptingOne)
{
    using B = QMessageBox;
    // Each case gives the buttons offered, the default asked for and the default expected: with
    // NoButton requested the first accept-role button wins, so Ok|Cancel gives Ok, while a request
    // outside the buttons, such as Yes on an Ok box, leaves no default.
    struct Case
    {
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton requested;
        QMessageBox::StandardButton expected;
    } const cases[] = {
        {B::Yes | B::No, B::NoButton, B::NoButton}, // neither has the accept role
        {B::Ok | B::Cancel, B::NoButton, B::Ok},
        {B::Retry | B::Ok, B::NoButton, B::Ok}, // the lower value is added first
        {B::Yes | B::No, B::No, B::No},
        {B::Ok, B::Yes, B::NoButton}, // not among the buttons
    };
    // Created before the loop so that every call in it is recorded; back() then reads the box of
    // the current case.
    ScriptedPresenter user;
    for (auto const& c : cases) {
        VELOXMessageBox::warning_message(nullptr, "text", "informative", "", c.buttons,
                                         c.requested);
        auto const& shown = user.shown().back();
        EXPECT_EQ(shown.default_button, c.expected);
        EXPECT_EQ(shown.buttons, c.buttons);
        EXPECT_EQ(shown.icon, QMessageBox::Warning);
        EXPECT_EQ(shown.title, QCoreApplication::applicationName());
    }
}

TEST(VELOXMessageBox, AnswersWithThePressedButtonOrCancelWhenClosed)
{
    ScriptedPresenter user;
    user.press(QMessageBox::No);
    EXPECT_EQ(VELOXMessageBox::query_message(
                  nullptr, "q", "", "", QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton),
              QMessageBox::No);
    // No press is queued for this second box, so the answer is Cancel, as for a box closed without
    // a button.
    EXPECT_EQ(VELOXMessageBox::critical_message(nullptr, "c", "", "", QMessageBox::Ok,
                                                QMessageBox::NoButton),
              QMessageBox::Cancel);
    EXPECT_EQ(user.shown().back().icon, QMessageBox::Critical);
}
