#pragma once

#include <QObject>

class StationState;

// Notices whether the operator is at the station: a mouse-button press or a key
// press in any watched widget counts as activity, which the station is told
// (its idle minutes start again, an idle timeout is over). It watches whole
// widget trees, including widgets added to them later. While tooltips are
// switched off it swallows every tooltip event of the watched widgets.
class IdleTracker : public QObject
{
    Q_OBJECT

public:
    explicit IdleTracker(StationState& station, QObject* parent = nullptr);

    // Watches the object, when it is a widget, and every widget below it;
    // objects that are not widgets are searched but not watched.
    void watch(QObject* object);
    // Stops watching the object and everything below it.
    void unwatch(QObject* object);

    void setTooltipsShown(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    StationState& m_station;
    bool m_tooltipsShown = true;
};
