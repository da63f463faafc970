/*
 * Tests the boxes that ask the operator to confirm an autoreply. The fixture wires an
 * AutoreplyConfirmation to a transmit queue and to AutoreplyConfirmationBoxes parented to a bare
 * window, and records each network event type and each callback. The tests check three paths: a
 * scripted Yes queues the reply once, an unanswered box answers No after 89 ticks, and expiring
 * one of two confirmations closes only its own box.
 */
#include "app/AutoreplyConfirmationBoxes.h"
#include "engine/AutoreplyConfirmation.h"
#include "engine/TxMessageQueue.h"
#include "tests/support/PinnedClock.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScriptedPresenter.h"
#include "widgets/SelfDestructMessageBox.h"

#include <QCoreApplication>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class AutoreplyConfirmationBoxesTest : public ::testing::Test
{
protected:
    AutoreplyConfirmationBoxesTest()
    {
        // Only the event type is kept, so a test can compare the whole sequence of events as a
        // string list.
        QObject::connect(
            &confirmation, &AutoreplyConfirmation::networkEvent,
            [this](QString const& type, QString const&, QVariantMap const&) { events << type; });
    }

    void ask(QString const& message)
    {
        // The callback only counts its calls, so a test can show that an expired confirmation
        // never ran it.
        confirmation.confirmThenEnqueueMessage(90, 100, message, -1, [this] { ++callbacks; });
    }

    SelfDestructMessageBox* openBox() const { return window.findChild<SelfDestructMessageBox*>(); }

    // Pops every entry, so the queue is empty afterwards and a second call returns nothing.
    QStringList queued()
    {
        QStringList texts;
        while (!queue.isEmpty())
            texts << queue.pop().message;
        return texts;
    }

    // Members are built in declaration order, so the queue, window and confirmation exist before
    // the objects that take references to them. Reordering these lines would hand those objects
    // unbuilt members.
    PinnedClock clock{utcAt(12, 0, 0)};
    ScriptedPresenter presenter;
    QWidget window;
    TxMessageQueue queue;
    AutoreplyConfirmation confirmation{queue};
    AutoreplyConfirmationBoxes boxes{confirmation, &window};
    QStringList events;
    int callbacks = 0;
};

TEST_F(AutoreplyConfirmationBoxesTest, YesQueuesTheReplyOnce)
{
    presenter.press(QMessageBox::Yes);
    ask("Q1AAA SNR -07");
    ASSERT_EQ(presenter.shown().size(), 1u);
    auto const& shown = presenter.shown()[0];
    EXPECT_EQ(shown.title, "Autoreply Confirmation Required");
    EXPECT_EQ(shown.text, "A transmission is queued for autoreply:\n\nQ1AAA SNR -07\n\nWould you "
                          "like to send this transmission?");
    EXPECT_EQ(shown.icon, QMessageBox::Question);
    EXPECT_EQ(shown.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(shown.default_button, QMessageBox::No);
    EXPECT_EQ(shown.parent, &window);
    EXPECT_EQ(queued(), QStringList{"Q1AAA SNR -07"});
    EXPECT_EQ(events, (QStringList{"STATION.AUTOREPLY_CONFIRM_REQUEST",
                                   "STATION.AUTOREPLY_CONFIRM_ACCEPTED"}));
    EXPECT_FALSE(confirmation.isPending(0));
}

TEST_F(AutoreplyConfirmationBoxesTest, ABoxLeftAloneAnswersNoAfterEightyNineSeconds)
{
    ask("Q1AAA SNR -07");
    auto* const box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    for (int second = 0; second < 88; ++second)
        ASSERT_TRUE(QMetaObject::invokeMethod(box, "tick"));
    EXPECT_TRUE(confirmation.isPending(0));
    ASSERT_TRUE(QMetaObject::invokeMethod(box, "tick")); // 89 s after it was shown
    EXPECT_FALSE(confirmation.isPending(0));
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(events, (QStringList{"STATION.AUTOREPLY_CONFIRM_REQUEST",
                                   "STATION.AUTOREPLY_CONFIRM_EXPIRED"}));
    // Runs the deferred deletions posted so far, so a box already closed is really gone before
    // findChild looks for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(openBox(), nullptr);
}

TEST_F(AutoreplyConfirmationBoxesTest, ExpiryClosesTheBoxAndTwoConfirmationsStandApart)
{
    ask("Q1AAA SNR -07");
    ask("Q2BBB SNR -12");
    EXPECT_EQ(window.findChildren<SelfDestructMessageBox*>().size(), 2);
    // Expires confirmation 0 only. The box left afterwards must therefore belong to confirmation
    // 1.
    confirmation.expire(0);
    EXPECT_EQ(events.count("STATION.AUTOREPLY_CONFIRM_EXPIRED"), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto const left = window.findChildren<SelfDestructMessageBox*>();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(confirmation.isPending(1));
    // Yes on the remaining box queues only the second text. This shows the box still answers for
    // its own confirmation.
    left[0]->button(QMessageBox::Yes)->click();
    EXPECT_EQ(queued(), QStringList{"Q2BBB SNR -12"});
    EXPECT_EQ(events.count("STATION.AUTOREPLY_CONFIRM_EXPIRED"), 1);
}

} // namespace
