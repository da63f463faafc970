#pragma once

#include <QObject>

class TxControls;

// Notices whether the operator is at the station: a mouse-button press or a key
// press in any watched widget counts as activity. It watches whole widget
// trees, including widgets added to them later, and counts the minutes since
// the last activity for the idle transmit watchdog. While tooltips are switched
// off it swallows every tooltip event of the watched widgets.
class IdleTracker : public QObject
{
    Q_OBJECT

public:
    explicit IdleTracker(QObject* parent = nullptr);

    // Watches the object, when it is a widget, and every widget below it;
    // objects that are not widgets are searched but not watched.
    void watch(QObject* object);
    // Stops watching the object and everything below it.
    void unwatch(QObject* object);

    int idleMinutes() const { return m_idleMinutes; }
    // One more minute without activity; returns the new count.
    int minutePassed();
    // Activity: the count starts again from 0.
    void resetIdle();

    // Set when the idle watchdog has stopped the transmitter; the next
    // activity clears it and emits watchdogCleared.
    bool watchdogFired() const { return m_watchdogFired; }
    void setWatchdogFired(bool fired);
    // Follows the watchdog of the transmit controls: its firing sets
    // watchdogFired, and the activity that clears that clears the controls'
    // watchdog too (which then reports its changed status).
    void followWatchdog(TxControls& controls);

    void setTooltipsShown(bool shown);

signals:
    void watchdogCleared();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int m_idleMinutes = 0;
    bool m_watchdogFired = false;
    bool m_tooltipsShown = true;
};
