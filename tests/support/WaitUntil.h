#pragma once

#include <QEventLoop>
#include <QTimer>

// Runs the event loop until `done()` holds. There is no deadline: how long the
// wait takes depends on the machine, and a wait that never ends is stopped by
// CTest's timeout.
template <class Done> void waitUntil(Done&& done)
{
    while (!done()) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
}
