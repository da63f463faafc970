/*
 * Filters the events of whole widget trees. Presses are reported to the station state as operator
 * activity, ChildAdded and ChildRemoved keep the watched set in step with the tree, and tooltip
 * events are dropped while tooltips are off.
 */
#include "app/IdleTracker.h"

#include "engine/StationState.h"

#include <QChildEvent>
#include <QEvent>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(idletracker_velox, "idletracker.velox", QtWarningMsg)

IdleTracker::IdleTracker(StationState& station, QObject* parent)
    : QObject{parent}, m_station{station}
{
}

void IdleTracker::watch(QObject* object)
{
    if (object->isWidgetType())
        object->installEventFilter(this);
    // The walk goes through every descendant, non-widgets included, so widgets under a non-widget
    // object are reached too.
    for (auto* const child : object->children())
        watch(child);
}

void IdleTracker::unwatch(QObject* object)
{
    for (auto* const child : object->children())
        unwatch(child);
    if (object->isWidgetType())
        object->removeEventFilter(this);
}

void IdleTracker::setTooltipsShown(bool shown)
{
    m_tooltipsShown = shown;
}

bool IdleTracker::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
        // The idle minutes are read only for the debug line; operatorActive is called on every
        // press.
        if (m_station.idleMinutes() != 0)
            qCDebug(idletracker_velox)
                << "idle for" << m_station.idleMinutes() << "minutes; activity resets it";
        m_station.operatorActive();
        break;
    case QEvent::ChildAdded:
        watch(static_cast<QChildEvent*>(event)->child());
        break;
    case QEvent::ChildRemoved:
        unwatch(static_cast<QChildEvent*>(event)->child());
        break;
    case QEvent::ToolTip:
        if (!m_tooltipsShown)
            return true;
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
