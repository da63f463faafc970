// The main window's side of the JSON API and the spotting switch. The request
// handlers, the status publishing, the spotting services and the update check
// are filled in by the network services; until then they do nothing.

#include "app/UI_Constructor.h"

#include "network/MessageClient.h"
#include "network/MessageServer.h"
#include "ui_UI_Constructor.h"

bool UI_Constructor::canSendNetworkMessage() const
{
    return m_config.udpEnabled() || m_config.tcpEnabled();
}

void UI_Constructor::sendNetworkMessage(QString const& type, QString const& value)
{
    sendNetworkMessage(type, value, {});
}

void UI_Constructor::sendNetworkMessage(QString const& type, QString const& value,
                                        QMap<QString, QVariant> const& params)
{
    if (!canSendNetworkMessage())
        return;
    Message const message{type, value, params};
    if (m_config.udpEnabled())
        m_messageClient->send(message);
    if (m_config.tcpEnabled())
        QMetaObject::invokeMethod(
            m_messageServer, [server = m_messageServer, message] { server->send(message); },
            Qt::QueuedConnection);
}

void UI_Constructor::udpNetworkMessage(Message const& message)
{
    if (m_config.udpEnabled() && m_config.accept_udp_requests())
        networkMessage(message);
}

void UI_Constructor::tcpNetworkMessage(Message const& message)
{
    if (m_config.tcpEnabled() && m_config.accept_tcp_requests())
        networkMessage(message);
}

void UI_Constructor::prepareApi()
{
    if (!m_config.tcpEnabled()) {
        emit apiStopServer();
        return;
    }
    emit apiSetMaxConnections(m_config.tcp_max_connections());
    emit apiSetServer(m_config.tcp_server_name(), m_config.tcp_server_port());
    emit apiStartServer();
}

void UI_Constructor::prepareSpotting()
{
    ui->spotButton->setChecked(m_config.spot_to_reporting_networks());
}

void UI_Constructor::on_spotButton_clicked(bool checked)
{
    m_config.set_spot_to_reporting_networks(checked);
    prepareApi();
    prepareSpotting();
}

void UI_Constructor::networkMessage(Message const&) {}

void UI_Constructor::statusUpdate() {}

void UI_Constructor::pskReporterError(QString const& reason)
{
    qCWarning(mainwindow_velox) << "PSK Reporter:" << reason;
}

void UI_Constructor::checkVersion(bool) {}
