#pragma once

#include "logging/ContactFanOut.h"

#include <QString>

#include <functional>
#include <optional>

class NetworkController;
class QWidget;

// Where contact logging reaches beyond its files: the network services that
// hear of a logged contact, and the operator, in warning boxes over the main
// window. GUI thread only.
namespace LogOutlets {

// A logged contact's outlets: the JSON API, the NORVIK loggers while their
// client exists, and warnings for which `dialog` steps aside (see warnAside).
ContactFanOut::Outlets forContacts(NetworkController& network, QWidget& dialog, QWidget& window);

// A warning (text, informative text) in a box over `window`; `dialog`, which
// stays on top, is hidden while the box is open and then shown again if it was
// shown before.
std::function<void(QString const&, QString const&)> warnAside(QWidget& dialog, QWidget& window);

// A text log that could not be written ("Log File Error" with `failure`, or
// nothing when the write succeeded), reported from the event loop, so that the
// transmit timing and the rig's reports that wrote the line are not held up by
// the box.
void reportFailureLater(QWidget& window, std::optional<QString> const& failure);

} // namespace LogOutlets
