/*
 * Wires ContactFanOut's three outlets to the network controller and to the GUI. The lambdas hold
 * references to network, dialog and window, so those must outlive the returned outlets.
 */
#include "logging/LogOutlets.h"

#include "network/NetworkController.h"
#include "network/NorvikMessageClient.h"
#include "network/NorvikMessageMapper.h"
#include "widgets/VELOXMessageBox.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

namespace LogOutlets {

ContactFanOut::Outlets forContacts(NetworkController& network, QWidget& dialog, QWidget& window)
{
    ContactFanOut::Outlets outlets;
    outlets.api = [&network](QString const& type, QString const& value, QVariantMap const& params) {
        network.sendNetworkMessage(type, value, params);
    };
    outlets.norvik = [&network](LoggedContact const& contact) {
        auto* const mapper = network.norvikMapper();
        // The mapper is asked for on each contact, so a NORVIK client created or removed after
        // this point is honoured. norvikClient() is then used unchecked, so it must exist whenever
        // the mapper does.
        if (!mapper)
            return;
        mapper->sendQSOLogged(contact.QSO_date_off, contact.call, contact.grid, contact.dial_freq,
                              contact.mode, contact.rpt_sent, contact.rpt_received, contact.my_call,
                              contact.my_grid);
        network.norvikClient()->logged_ADIF(contact.ADIF);
    };
    outlets.warn = warnAside(dialog, window);
    return outlets;
}

std::function<void(QString const&, QString const&)> warnAside(QWidget& dialog, QWidget& window)
{
    return [&dialog, &window](QString const& text, QString const& informative) {
        // The state is read before hiding, so setHidden restores it: a dialog that was already
        // hidden stays hidden after the box closes.
        bool const hidden = dialog.isHidden();
        dialog.hide();
        VELOXMessageBox::warning_message(&window, text, informative);
        dialog.setHidden(hidden);
    };
}

void reportFailureLater(QWidget& window, std::optional<QString> const& failure)
{
    if (!failure)
        return;
    // The text is copied into the lambda because failure may be gone when it runs. The zero delay
    // runs it once control returns to the event loop, and window as context drops it if the window
    // is destroyed first.
    QTimer::singleShot(0, &window, [&window, text = *failure] {
        VELOXMessageBox::warning_message(
            &window, QCoreApplication::translate("LogOutlets", "Log File Error"), text);
    });
}

} // namespace LogOutlets
