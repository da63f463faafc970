/*
 * Forwards Escape key presses to the stored handler and lets every other event through untouched;
 * the handler's true result consumes the press.
 */
#include "waterfall/EscapeKeyPress.h"

#include <QKeyEvent>

namespace EventFilter {

EscapeKeyPress::EscapeKeyPress(Handler handler, QObject* parent)
    : QObject{parent}, m_handler{std::move(handler)}
{
}

bool EscapeKeyPress::eventFilter(QObject*, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* const key = static_cast<QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && m_handler(key);
}

} // namespace EventFilter
