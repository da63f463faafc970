// A process handed to a ProcessThread is ended and deleted with it.

#include "widgets/ProcessThread.h"

#include <QPointer>
#include <QProcess>

#include <gtest/gtest.h>

TEST(ProcessThread, EndsAndDeletesTheProcessItHolds)
{
    // QPointer clears itself when its QProcess is deleted, so the isNull checks below can observe
    // the deletion without touching a dangling pointer.
    auto* const first = new QProcess;
    first->start("true", {});
    ASSERT_TRUE(first->waitForStarted());
    QPointer<QProcess> const held{first};
    QPointer<QProcess> replacement;
    {
        ProcessThread thread;
        thread.setProcess(first);
        EXPECT_EQ(first->thread(), &thread);
        replacement = new QProcess;
        thread.setProcess(replacement, 10000);
        // Handing over a second process must end and delete the first before setProcess returns.
        EXPECT_TRUE(held.isNull());
        EXPECT_FALSE(replacement.isNull());
    }
    // Destroying the thread at the end of the scope takes the process it still holds with it.
    EXPECT_TRUE(replacement.isNull());
}
