#pragma once

#include <QList>
#include <QNetworkInterface>
#include <QString>
#include <QStringList>

class CheckableItemComboBox;

// The choice of the network interfaces that NORVIK multicast datagrams go out
// on: the interfaces that are up and can multicast, checked by their system
// names.

// An interface as the choice sees it.
struct NetworkInterfaceFacts
{
    QString name;     // the system name, what is stored
    QString readable; // what the list shows
    int index{0};
    QString hardware_address;
    QNetworkInterface::InterfaceFlags flags;
    QList<QPair<QString, int>> addresses; // address text, prefix length

    static NetworkInterfaceFacts of(QNetworkInterface const&);
};

// Fills `box` with the usable interfaces, in order; one is checked when
// `current` holds its name (letter case counts), and the loopback interface
// also when `current` is empty. Each entry's tooltip describes the interface.
void load_network_interfaces(CheckableItemComboBox* box,
                             QList<NetworkInterfaceFacts> const& interfaces,
                             QStringList const& current);
// The same over the system's interfaces.
void load_network_interfaces(CheckableItemComboBox* box, QStringList const& current);

// The names of the checked interfaces, in list order.
QStringList get_selected_network_interfaces(CheckableItemComboBox const* box);
