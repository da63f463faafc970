/*
 * Chooses multicast interfaces: each system interface is first copied into a plain
 * NetworkInterfaceFacts record, and the box is filled from those records rather than from live
 * QNetworkInterface objects, so the filling can be driven by any list. Only interfaces that are up
 * and can multicast become check items, and reading the choice back walks the box's
 * QStandardItemModel for checked rows.
 */
#include "settings_dialog/NetworkInterfaceChoice.h"

#include "settings_dialog/CheckableItemComboBox.h"

#include <QStandardItemModel>

NetworkInterfaceFacts NetworkInterfaceFacts::of(QNetworkInterface const& net)
{
    // Addresses start empty and are appended next, one pair per address entry.
    NetworkInterfaceFacts facts{
        net.name(), net.humanReadableName(), net.index(), net.hardwareAddress(), net.flags(), {}};
    for (auto const& entry : net.addressEntries())
        facts.addresses.append({entry.ip().toString(), entry.prefixLength()});
    return facts;
}

void load_network_interfaces(CheckableItemComboBox* box,
                             QList<NetworkInterfaceFacts> const& interfaces,
                             QStringList const& current)
{
    box->clear();
    for (auto const& net : interfaces) {
        // Interfaces that are down or cannot multicast get no entry at all, so a stored name of
        // such an interface is silently not shown.
        if (!(net.flags & QNetworkInterface::IsUp) ||
            !(net.flags & QNetworkInterface::CanMulticast))
            continue;
        // With `current` = {"eth0"} only eth0 is checked; with `current` empty only loopback
        // interfaces are checked.
        auto const checked = current.contains(net.name) ||
                             (current.isEmpty() && (net.flags & QNetworkInterface::IsLoopBack));
        auto* const item =
            box->addCheckItem(net.readable, net.name, checked ? Qt::Checked : Qt::Unchecked);
        // The state is always written as "Up" because only up interfaces reach this point.
        auto tip =
            QStringLiteral("name(index): %1(%2) - %3").arg(net.name).arg(net.index).arg("Up");
        if (!net.hardware_address.isEmpty())
            tip += QStringLiteral("\nhw: %1").arg(net.hardware_address);
        if (!net.addresses.isEmpty()) {
            tip += QStringLiteral("\naddresses:");
            for (auto const& [address, prefix] : net.addresses)
                tip += QStringLiteral("\n  ip: %1/%2").arg(address).arg(prefix);
        }
        item->setData(tip, Qt::ToolTipRole);
    }
}

void load_network_interfaces(CheckableItemComboBox* box, QStringList const& current)
{
    QList<NetworkInterfaceFacts> interfaces;
    for (auto const& net : QNetworkInterface::allInterfaces())
        interfaces.append(NetworkInterfaceFacts::of(net));
    load_network_interfaces(box, interfaces, current);
}

QStringList get_selected_network_interfaces(CheckableItemComboBox const* box)
{
    QStringList names;
    // If the box's model is not a QStandardItemModel the loop never runs and the result is empty.
    auto const* const items = qobject_cast<QStandardItemModel const*>(box->model());
    for (int row = 0; items && row < items->rowCount(); ++row) {
        auto const* const item = items->item(row);
        if (item->data(Qt::CheckStateRole).toInt() == Qt::Checked)
            names << item->data().toString();
    }
    return names;
}
