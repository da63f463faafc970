// What contact logging shows the operator over the main window.

#include "logging/LogOutlets.h"

#include "tests/support/ScriptedPresenter.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A failed write is reported only once the event loop runs, never for a write
// that succeeded.
TEST(LogOutlets, AFailedTextLogWriteIsReportedFromTheEventLoop)
{
    ScriptedPresenter user;
    QWidget window;
    LogOutlets::reportFailureLater(window, std::nullopt);
    LogOutlets::reportFailureLater(window, QString{"Cannot open ALL.TXT"});
    EXPECT_TRUE(user.shown().empty());
    QCoreApplication::processEvents();
    ASSERT_EQ(user.shown().size(), 1u);
    EXPECT_EQ(user.shown()[0].text, "Log File Error");
    EXPECT_EQ(user.shown()[0].informative, "Cannot open ALL.TXT");
    EXPECT_EQ(user.shown()[0].parent, &window);
}

// The dialog steps aside while the warning is open and comes back as it was.
TEST(LogOutlets, TheDialogStepsAsideForAWarning)
{
    ScriptedPresenter user;
    QWidget window;
    QWidget dialog;
    auto const warn = LogOutlets::warnAside(dialog, window);
    for (bool const shown : {true, false}) {
        SCOPED_TRACE(shown);
        dialog.setVisible(shown);
        bool hiddenDuringBox = false;
        user.then([&](QDialog&) {
            hiddenDuringBox = dialog.isHidden();
            return 0;
        });
        warn("Contact not logged", "The log file is read-only.");
        EXPECT_TRUE(hiddenDuringBox);
        EXPECT_EQ(dialog.isVisible(), shown);
    }
    ASSERT_EQ(user.shown().size(), 2u);
    EXPECT_EQ(user.shown()[0].text, "Contact not logged");
    EXPECT_EQ(user.shown()[0].informative, "The log file is read-only.");
}

} // namespace
