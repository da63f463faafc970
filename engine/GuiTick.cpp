/*
 * Plain helpers for the GUI tick: the once-a-second plan, the transmit label and the delay to the
 * next tick.
 */
#include "engine/GuiTick.h"

namespace GuiTick {

Second plan(qint64 second, int periodSeconds, bool transmitting, bool rxActivityWaiting)
{
    Second pass;
    pass.periodStart = second % periodSeconds == 0;
    // With 15 s periods, activity is due at epoch seconds 45 and 46 of each minute, and at any
    // second while frames wait.
    pass.activityDue = pass.periodStart || (second - 1) % periodSeconds == 0 || rxActivityWaiting;
    pass.processQueues = pass.periodStart || !transmitting;
    return pass;
}

QString transmitLabel(QString const& frameText, bool tuning)
{
    QString const label =
        tuning ? QStringLiteral("Tx: TUNE") : QStringLiteral("Tx: %1").arg(frameText);
    return label.left(40).trimmed();
}

int msToNextTick(qint64 driftedMSecsSinceEpoch)
{
    // An exact boundary gives 100, not 0.
    return int(100 - driftedMSecsSinceEpoch % 100);
}

} // namespace GuiTick
