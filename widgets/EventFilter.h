#pragma once

#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>

#include <functional>
#include <utility>

// Event filters that turn one kind of event of the widget they are installed on
// into a call of a callback. The callback's result says whether the event is
// consumed; every other event goes on unchanged.
namespace EventFilter {

template <class Event> class CallbackFilter : public QObject
{
public:
    using Callback = std::function<bool(Event*)>;

    CallbackFilter(QObject* parent, Callback callback)
        : QObject{parent}, callback_{std::move(callback)}
    {
    }

protected:
    bool call(QEvent* event) { return callback_(static_cast<Event*>(event)); }

private:
    Callback callback_;
};

class MouseButtonPress final : public CallbackFilter<QMouseEvent>
{
public:
    using CallbackFilter::CallbackFilter;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::MouseButtonPress && call(event);
    }
};

class MouseButtonDblClick final : public CallbackFilter<QMouseEvent>
{
public:
    using CallbackFilter::CallbackFilter;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        return event->type() == QEvent::MouseButtonDblClick && call(event);
    }
};

// Return, or Enter on the keypad.
class EnterKeyPress final : public CallbackFilter<QKeyEvent>
{
public:
    using CallbackFilter::CallbackFilter;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto const key = static_cast<QKeyEvent*>(event)->key();
        return (key == Qt::Key_Return || key == Qt::Key_Enter) && call(event);
    }
};

} // namespace EventFilter
