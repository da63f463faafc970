// The main window's side of the JSON API and the spotting switch, and what it
// hands to the reporting networks (spotting service, PSK Reporter, APRS-IS).
// Requests go to the API's request handlers, which answer through the window
// (WindowApiStation).

#include "app/UI_Constructor.h"

#include "base/DriftingDateTime.h"
#include "engine/CallDetail.h"
#include "engine/CommandDetail.h"
#include "engine/ComposeMacros.h"
#include "network/APRSISClient.h"
#include "network/MessageClient.h"
#include "network/MessageServer.h"
#include "network/SpotClient.h"
#include "network/SpotReports.h"
#include "network/UpdateCheck.h"
#include "ui_UI_Constructor.h"
#include "widgets/DialogPresenter.h"
#include "widgets/SelfDestructMessageBox.h"
#include "widgets/StatusBarWidgets.h"
#include "widgets/VELOXMessageBox.h"
#include "widgets/program_title.h"

void UI_Constructor::sendNetworkMessage(QString const& type, QString const& value)
{
    sendNetworkMessage(type, value, {});
}

void UI_Constructor::sendNetworkMessage(QString const& type, QString const& value,
                                        QMap<QString, QVariant> const& params)
{
    if (!m_config.udpEnabled() && !m_config.tcpEnabled())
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
        m_apiRequests.dispatch(message);
}

void UI_Constructor::tcpNetworkMessage(Message const& message)
{
    if (m_config.tcpEnabled() && m_config.accept_tcp_requests())
        m_apiRequests.dispatch(message);
    // Queued behind the replies sent above, so the connection waits for nothing more.
    QMetaObject::invokeMethod(
        m_messageServer,
        [server = m_messageServer, id = message.id()] { server->requestHandled(id); },
        Qt::QueuedConnection);
}

void UI_Constructor::prepareApi()
{
    if (!m_config.tcpEnabled()) {
        emit apiStopServer();
        return;
    }
    QMetaObject::invokeMethod(
        m_messageServer,
        [server = m_messageServer, accept = m_config.accept_tcp_requests()] {
            server->setAcceptRequests(accept);
        },
        Qt::QueuedConnection);
    emit apiSetMaxConnections(m_config.tcp_max_connections());
    emit apiSetServer(m_config.tcp_server_name(), m_config.tcp_server_port());
    emit apiStartServer();
}

void UI_Constructor::prepareSpotting()
{
    bool const spot = m_config.spot_to_reporting_networks();
    if (spot) {
        bool const aprs = m_config.spot_to_aprs() || m_config.spot_to_aprs_relay();
        spotSetLocal();
        pskSetLocal();
        bool relay = false;
        if (aprs) {
            aprsSetLocal();
            emit aprsClientSetSkipPercent(0.25f);
            emit aprsClientSetServer(m_config.aprs_server_name(), m_config.aprs_server_port());
            relay = m_config.spot_to_aprs_relay();
        }
        // Resumed first: switching the relay on connects at once, which a paused
        // client leaves to its next round of reports, up to a minute later.
        emit aprsClientSetPaused(!aprs);
        emit aprsClientSetIncomingRelayEnabled(relay);
    } else {
        emit aprsClientSetPaused(true);
        emit aprsClientSetIncomingRelayEnabled(false);
    }
    ui->spotButton->setChecked(spot);
}

namespace {

// The station information with its macros expanded and leftover tokens removed.
QString expandedInfo(Configuration const& config, ComposeMacros::Values const& values)
{
    return ComposeMacros::replaceMacros(config.my_info(), values, true);
}

} // namespace

void UI_Constructor::spotSetLocal()
{
    emit spotClientSetLocalStation(m_config.my_callsign(), m_config.my_grid(),
                                   expandedInfo(m_config, buildMacroValues()));
}

void UI_Constructor::pskSetLocal()
{
    emit pskReporterSetLocalStation(m_config.my_callsign(), m_config.my_grid(),
                                    expandedInfo(m_config, buildMacroValues()));
}

void UI_Constructor::aprsSetLocal()
{
    // The program logs in under its own identity; the operator appears only
    // inside the frames, as the reporting station.
    QString const identity = QStringLiteral("APSKLM");
    emit aprsClientSetLocalStation(identity, QString::number(APRSISClient::hashCallsign(identity)));
}

void UI_Constructor::spotCmd(CommandDetail const& cmd)
{
    if (!m_config.spot_to_reporting_networks() ||
        SpotReports::isBlacklisted(m_config.spot_blacklist(), cmd.from))
        return;
    emit spotClientEnqueueCmd(SpotReports::spotCommandText(cmd.cmd), cmd.from, cmd.to,
                              cmd.relayPath, cmd.text, cmd.grid, cmd.extra, cmd.submode, cmd.dial,
                              cmd.offset, cmd.snr);
}

void UI_Constructor::processSpots()
{
    auto& queue = m_callActivity.spotQueue;
    if (!m_config.spot_to_reporting_networks()) {
        queue.clear();
        return;
    }
    if (queue.isEmpty() || !SpotReports::dialSettled(driftedCurrentMSecsSinceEpoch() / 1000,
                                                     m_station.dialChangedAt(), m_station.period()))
        return;
    QSet<QString> const blacklist = m_config.spot_blacklist();
    while (!queue.isEmpty()) {
        CallDetail const d = queue.takeFirst();
        if (d.call.isEmpty() || SpotReports::isBlacklisted(blacklist, d.call))
            continue;
        qCDebug(mainwindow_velox) << "spotting call to reporting networks" << d.call << d.snr
                                  << d.dial << d.freq;
        spotReport(d.submode, d.dial, d.freq, d.snr, d.call, d.grid);
        pskLogReport("VELOX", d.dial, d.freq, d.snr, d.call, d.grid, d.utcTimestamp);
        sendNetworkMessage("RX.SPOT", "",
                           {{"_ID", -1},
                            {"FREQ", d.dial + d.freq},
                            {"DIAL", d.dial},
                            {"OFFSET", d.freq},
                            {"CALL", d.call},
                            {"SNR", d.snr},
                            {"GRID", d.grid}});
    }
}

void UI_Constructor::spotReport(int submode, int dial, int offset, int snr, QString const& callsign,
                                QString const& grid)
{
    if (!m_config.spot_to_reporting_networks() ||
        SpotReports::isBlacklisted(m_config.spot_blacklist(), callsign))
        return;
    emit spotClientEnqueueSpot(callsign, grid, submode, dial, offset, snr);
}

void UI_Constructor::pskLogReport(QString const& mode, int dial, int offset, int snr,
                                  QString const& callsign, QString const& grid,
                                  QDateTime const& utc)
{
    if (!m_config.spot_to_reporting_networks() ||
        SpotReports::isBlacklisted(m_config.spot_blacklist(), callsign))
        return;
    emit pskReporterAddRemoteStation(
        callsign, grid, static_cast<Radio::Frequency>(qint64{dial} + offset), mode, snr, utc);
}

void UI_Constructor::spotAprsCmd(CommandDetail const& cmd)
{
    if (!m_config.spot_to_reporting_networks() || !m_config.spot_to_aprs() ||
        SpotReports::isBlacklisted(m_config.spot_blacklist(), cmd.from) || cmd.cmd != " CMD")
        return;
    qCDebug(mainwindow_velox) << "APRSISClient Enqueueing Third Party Text" << cmd.from << cmd.text;
    emit aprsClientEnqueueThirdParty(SpotReports::aprsCallsign(m_config.my_callsign()),
                                     SpotReports::aprsCallsign(cmd.from), cmd.text);
}

void UI_Constructor::spotAprsGrid(int dial, int offset, int snr, QString const& callsign,
                                  QString const& grid)
{
    if (!m_config.spot_to_reporting_networks() || !m_config.spot_to_aprs() ||
        SpotReports::isBlacklisted(m_config.spot_blacklist(), callsign) || grid.size() < 4)
        return;
    emit aprsClientEnqueueSpot(SpotReports::aprsCallsign(m_config.my_callsign()),
                               SpotReports::aprsCallsign(callsign), grid,
                               SpotReports::aprsGridComment(dial, offset, snr, callsign));
}

void UI_Constructor::on_spotButton_clicked(bool checked)
{
    m_config.set_spot_to_reporting_networks(checked);
    prepareApi();
    prepareSpotting();
}

void UI_Constructor::pskReporterError(QString const& reason)
{
    qCDebug(mainwindow_velox) << "PSK Reporter Error:" << reason;
    m_statusBarWidgets->showNotice(tr("Spotting to PSK Reporter unavailable"));
}

void UI_Constructor::sendQueuedReports()
{
    QMetaObject::invokeMethod(m_spotClient, &SpotClient::sendQueued);
    QMetaObject::invokeMethod(m_aprsClient, &APRSISClient::sendReports);
    emit pskReporterSendReport(false);
}

void UI_Constructor::checkVersion(bool alertOnUpToDate)
{
    QUrl const url = m_context.endpoints().updateUrl;
    if (url.isEmpty()) {
        // Asked from the menu, the operator hears why nothing happens; the
        // start-up check stays quiet (its setting is disabled).
        if (alertOnUpToDate)
            VELOXMessageBox::information_message(
                this, tr("This build of Skyloom has no update service to ask."),
                tr("It cannot check for new versions: look for them where you obtained it."));
        return;
    }
    auto* const checker = new UpdateChecker{this};
    connect(checker, &UpdateChecker::failed, this, [checker](QString const& reason) {
        qCDebug(mainwindow_velox) << "Checking for Updates Error:" << reason;
        checker->deleteLater();
    });
    connect(checker, &UpdateChecker::latestVersion, this,
            [this, checker, alertOnUpToDate](QString const& latest) {
                checker->deleteLater();
                qCDebug(mainwindow_velox) << "Checking Version" << version() << "with" << latest;
                SelfDestructMessageBox* box = nullptr;
                if (UpdateChecker::isNewer(version(), latest)) {
                    box = new SelfDestructMessageBox{
                        60,
                        tr("New Updates Available"),
                        tr("A new version (%1) of Skyloom is now available. Please see the")
                                .arg(latest.toHtmlEscaped()) +
                            " <a href=\"https://skyloom.radio/releases\">release page</a> " +
                            tr("for more details."),
                        QMessageBox::Information,
                        QMessageBox::Ok,
                        QMessageBox::Ok,
                        false,
                        this};
                } else if (alertOnUpToDate) {
                    box = new SelfDestructMessageBox{
                        60,
                        tr("No Updates Available"),
                        tr("Your version (%1) of Skyloom is up-to-date.").arg(version()),
                        QMessageBox::Information,
                        QMessageBox::Ok,
                        QMessageBox::Ok,
                        false,
                        this};
                }
                if (!box)
                    return;
                box->setTextFormat(Qt::RichText);
                box->setAttribute(Qt::WA_DeleteOnClose);
                DialogPresenter::current().show(*box);
            });
    qCDebug(mainwindow_velox) << "Checking for Updates...";
    checker->check(url);
}
