#include "app/IdleTracker.h"

#include "engine/TxControls.h"

#include <QChildEvent>
#include <QEvent>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(idletracker_velox, "idletracker.velox", QtWarningMsg)

IdleTracker::IdleTracker(QObject* parent) : QObject{parent} {}

void IdleTracker::watch(QObject* object)
{
    if (object->isWidgetType())
        object->installEventFilter(this);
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

int IdleTracker::minutePassed()
{
    return ++m_idleMinutes;
}

void IdleTracker::resetIdle()
{
    if (m_idleMinutes == 0)
        return;
    qCDebug(idletracker_velox) << "idle for" << m_idleMinutes << "minutes; activity resets it";
    m_idleMinutes = 0;
}

void IdleTracker::setWatchdogFired(bool fired)
{
    m_watchdogFired = fired;
}

void IdleTracker::followWatchdog(TxControls& controls)
{
    connect(&controls, &TxControls::watchdogFired, this, [this] { setWatchdogFired(true); });
    connect(this, &IdleTracker::watchdogCleared, &controls,
            [&controls] { controls.txWatchdog(false); });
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
        resetIdle();
        if (m_watchdogFired) {
            m_watchdogFired = false;
            emit watchdogCleared();
        }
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
