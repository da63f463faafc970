#pragma once

#include <QObject>

#include <functional>

class QKeyEvent;

namespace EventFilter {

// Hands the Escape key presses of the widgets it is installed on to a function,
// whose true result consumes the key; every other event passes on.
class EscapeKeyPress final : public QObject
{
public:
    using Handler = std::function<bool(QKeyEvent*)>;

    EscapeKeyPress(Handler handler, QObject* parent);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Handler m_handler;
};

} // namespace EventFilter
