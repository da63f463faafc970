/*
 * Builds the network clients, moves the TCP server and the reporting clients onto a worker thread,
 * and reaches those four only through post(), which queues each call on the object's thread.
 * Settings changes reach the clients through signal connections made in the constructor and
 * startNorvikClient(), while applySettings(), setSpotting() and prepareSpotting() push the current
 * choices. Heard stations and commands flow from processSpots() and the spot methods into the
 * spotting client, PSK Reporter and APRS-IS, each gated by the spotting switch and the blacklist.
 * Requests from the API's UDP client and TCP server go to apiRequests_. stop() queues the thread's
 * quit behind earlier calls, and the thread's finished signal deletes its objects.
 */
#include "network/NetworkController.h"

#include "base/DriftingDateTime.h"
#include "engine/ApplicationContext.h"
#include "engine/CommandDetail.h"
#include "engine/EngineLogging.h"
#include "engine/StationState.h"
#include "engine/TxMessageQueue.h"
#include "network/APRSISClient.h"
#include "network/ApiStation.h"
#include "network/AprsInboundRelay.h"
#include "network/MessageClient.h"
#include "network/MessageServer.h"
#include "network/NorvikMessageClient.h"
#include "network/NorvikMessageMapper.h"
#include "network/PSKReporter.h"
#include "network/SpotClient.h"
#include "network/SpotReports.h"
#include "network/TCPClient.h"
#include "network/UdpApiPort.h"
#include "network/UpdateCheck.h"
#include "settings/Configuration.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSet>

#include <utility>

namespace {

// The station information with its macros expanded and leftover tokens removed.
QString expandedInfo(Configuration const& config, ComposeMacros::Values const& values)
{
    // Reads my_info() at each call, so every expansion sees the current settings and the macro
    // values passed in.
    return ComposeMacros::replaceMacros(config.my_info(), values, true);
}

} // namespace

// The server and the reporting clients are made without a parent, because Qt cannot move an object
// that has one to another thread; the thread's finished signal deletes them instead. The UDP
// client starts with an empty server name while the UDP API is off. apiRequests_ is declared last,
// so parts_ has already been moved in when it reads parts_.records and parts_.window.
NetworkController::NetworkController(ApplicationContext const& context,
                                     QString const& programVersion, Parts parts, QObject* parent)
    : QObject{parent}, context_{context}, config_{context.configuration()}, parts_{std::move(
                                                                                parts)},
      messageClient_{new MessageClient{
          config_.stored().udpEnabled() ? config_.stored().udp_server_name() : QString{},
          config_.stored().udp_server_port(), this}},
      loggerClient_{new TCPClient{this}}, aprsInboundRelay_{nullptr},
      messageServer_{new MessageServer},
      pskReporter_{new PSKReporter{&config_, programVersion, context.endpoints().pskReporterHost,
                                   context.endpoints().pskReporterPort}},
      spotClient_{new SpotClient{context.endpoints().spotHost, context.endpoints().spotPort,
                                 programVersion}},
      aprsClient_{new APRSISClient{context.endpoints().aprsHost, context.endpoints().aprsPort}},
      apiRequests_{context, parts_.records, parts_.window}
{
    // Message crosses threads from the server's signal to tcpNetworkMessage through a queued
    // connection, which needs the type registered.
    qRegisterMetaType<Message>();
    thread_.setObjectName("networkThread");
    aprsClient_->moveToThread(&thread_);
    messageServer_->moveToThread(&thread_);
    pskReporter_->moveToThread(&thread_);
    spotClient_->moveToThread(&thread_);

    // The JSON API's TCP server.
    connect(messageServer_, &MessageServer::message, this, &NetworkController::tcpNetworkMessage);
    // The receiver lives on the network thread, so Qt queues these setting changes to it
    // automatically.
    connect(&config_, &Configuration::tcp_server_changed, messageServer_,
            &MessageServer::setServerHost);
    connect(&config_, &Configuration::tcp_server_port_changed, messageServer_,
            &MessageServer::setServerPort);
    connect(&config_, &Configuration::tcp_max_connections_changed, messageServer_,
            &MessageServer::setMaxConnections);
    // deleteLater on finished makes the deletion happen on the object's own thread as its event
    // loop winds down.
    connect(&thread_, &QThread::finished, messageServer_, &QObject::deleteLater);

    // APRS-IS and the relay of its messages to the air.
    aprsInboundRelay_ = new AprsInboundRelay{
        &config_,
        [this](QString const& callsign) {
            // A callsign not among the heard calls keeps the default info.
            AprsInboundRelay::CallActivityInfo info;
            auto const& calls = parts_.records.calls;
            if (auto const heard = calls.constFind(callsign); heard != calls.cend()) {
                info.heard = true;
                info.lastHeard = heard->utcTimestamp;
            }
            return info;
        },
        [this](QDateTime const& time, QString const& text) { emit relayNotice(time, text); },
        [this](QString const& text) { parts_.transmitQueue.enqueueMessage(1000, text, -1, {}); },
        [this](QString const& from_call, QString const& to_call, QString const& messageId) {
            // The acknowledgement reaches APRS-IS through a queued call on the client's thread.
            post(aprsClient_, [from_call, to_call, messageId](APRSISClient& client) {
                client.enqueueMessageAck(from_call, to_call, messageId);
            });
        },
        this};
    connect(&config_, &Configuration::spot_to_aprs_relay_changed, aprsClient_,
            &APRSISClient::setIncomingRelayEnabled);
    connect(aprsClient_, &APRSISClient::messageReceived, aprsInboundRelay_,
            &AprsInboundRelay::onMessageReceived);
    connect(&thread_, &QThread::finished, aprsClient_, &QObject::deleteLater);

    // PSK Reporter and the spotting service start with the thread.
    connect(pskReporter_, &PSKReporter::errorOccurred, this, &NetworkController::pskReporterError);
    // Started only once the thread runs, so their start() runs on the network thread. The
    // destructor cuts these connections when the thread was never started.
    connect(&thread_, &QThread::started, pskReporter_, &PSKReporter::start);
    connect(&thread_, &QThread::finished, pskReporter_, &QObject::deleteLater);
    connect(&thread_, &QThread::started, spotClient_, &SpotClient::start);
    connect(&thread_, &QThread::finished, spotClient_, &QObject::deleteLater);

    // The JSON API's UDP client, which steps aside for a NORVIK client on its address.
    connect(messageClient_, &MessageClient::message, this, &NetworkController::udpNetworkMessage);
    // The UDP client keeps the new name even while it is silenced; applyUdpApiPort then decides
    // whether it gets a port.
    connect(&config_, &Configuration::udp_server_name_changed, this, [this](QString const& name) {
        messageClient_->set_server_name(name);
        applyUdpApiPort(
            config_.stored().norvik_protocol_enabled(), config_.stored().norvik_server_name(),
            config_.stored().norvik_server_port(), name, config_.stored().udp_server_port());
    });
    connect(&config_, &Configuration::udp_server_port_changed, this, [this](quint16 port) {
        applyUdpApiPort(
            config_.stored().norvik_protocol_enabled(), config_.stored().norvik_server_name(),
            config_.stored().norvik_server_port(), config_.stored().udp_server_name(), port);
    });
    // Turning the protocol on here builds no client: applyUdpApiPort also needs norvikClient_,
    // which only startNorvikClient() makes.
    connect(&config_, &Configuration::norvik_protocol_enabled_changed, this, [this](bool on) {
        applyUdpApiPort(on, config_.stored().norvik_server_name(),
                        config_.stored().norvik_server_port(), config_.stored().udp_server_name(),
                        config_.stored().udp_server_port());
    });
}

NetworkController::~NetworkController()
{
    if (!started_) {
        // Built but never run: the thread runs once without starting the
        // clients, so that its end deletes the objects on their own thread.
        disconnect(&thread_, &QThread::started, nullptr, nullptr);
        start();
    }
    // The start() above has set started_, so stop() also nulls the thread's pointers.
    stop();
}

// The call is moved into a lambda that runs on the object's thread with *object. Queued calls to
// one thread run in the order they were posted. A null pointer, which the network objects have
// after stop(), drops the call.
template <class Object, class Call> void NetworkController::post(Object* object, Call call)
{
    if (object)
        QMetaObject::invokeMethod(
            object, [object, call = std::move(call)] { call(*object); }, Qt::QueuedConnection);
}

void NetworkController::startNorvikClient()
{
    // The early return also keeps a second call from building a second client and repeating the
    // connections below.
    if (!config_.stored().norvik_protocol_enabled() || norvikClient_)
        return;
    // Parented to this controller, so it stays on the GUI thread.
    norvikClient_ = new NorvikMessageClient{QCoreApplication::applicationName(),
                                            QCoreApplication::applicationVersion(),
                                            QString{},
                                            config_.stored().norvik_server_name(),
                                            config_.stored().norvik_server_port(),
                                            config_.stored().norvik_interface_names(),
                                            config_.stored().norvik_TTL(),
                                            this};
    norvikClient_->enable(config_.stored().norvik_accept_requests());
    // The mapper's callback goes through sendNetworkMessage, so what it sends is still gated by
    // the UDP and TCP API switches.
    norvikMapper_ = new NorvikMessageMapper{
        norvikClient_,
        [this](QString const& type, QString const& value) { sendNetworkMessage(type, value); },
        this};
    // Passes true because the client now exists, which may silence the API's UDP client if both
    // use one address.
    applyUdpApiPort(true, config_.stored().norvik_server_name(),
                    config_.stored().norvik_server_port(), config_.stored().udp_server_name(),
                    config_.stored().udp_server_port());

    // The lambdas below use norvikClient_ without a check, which holds because they are connected
    // only after it is built.
    connect(&config_, &Configuration::norvik_server_changed, this, [this](QString const& name) {
        norvikClient_->set_server(name, config_.stored().norvik_interface_names());
        applyUdpApiPort(config_.stored().norvik_protocol_enabled(), name,
                        config_.stored().norvik_server_port(), config_.stored().udp_server_name(),
                        config_.stored().udp_server_port());
    });
    connect(&config_, &Configuration::norvik_server_port_changed, this, [this](quint16 port) {
        norvikClient_->set_server_port(port);
        applyUdpApiPort(config_.stored().norvik_protocol_enabled(),
                        config_.stored().norvik_server_name(), port,
                        config_.stored().udp_server_name(), config_.stored().udp_server_port());
    });
    connect(&config_, &Configuration::norvik_TTL_changed, this,
            [this](int TTL) { norvikClient_->set_TTL(TTL); });
    connect(&config_, &Configuration::norvik_interfaces_changed, this,
            [this](QStringList const& interfaces) {
                norvikClient_->set_server(config_.stored().norvik_server_name(), interfaces);
            });
}

void NetworkController::setThreadPriority(QThread::Priority priority)
{
    // Applies only at the next start(); a thread already running keeps its priority.
    threadPriority_ = priority;
}

void NetworkController::start()
{
    // Set before the thread starts. stop() reads it to decide whether the network objects will
    // have been deleted.
    started_ = true;
    thread_.start(threadPriority_);
}

void NetworkController::applySettings(bool wasSpotting)
{
    // The server and the spotting are set up first. When spotting was on and is now off, PSK
    // Reporter's sendReport(true) is queued behind those calls.
    prepareApi();
    prepareSpotting();
    if (wasSpotting && !config_.spot_to_reporting_networks())
        post(pskReporter_, [](PSKReporter& reporter) { reporter.sendReport(true); });
}

void NetworkController::closing()
{
    // Sent only while some API transport is on, with _ID -1 like every event this controller
    // raises.
    if (config_.stored().udpEnabled() || config_.stored().tcpEnabled())
        sendNetworkMessage("STATION.CLOSING", QString{},
                           {{"_ID", -1}, {"REASON", "User closed application"}});
}

void NetworkController::stop()
{
    // Behind every call made to the objects on the thread, so that each of
    // them runs before the thread ends.
    if (thread_.isRunning())
        post(messageServer_, [this](MessageServer&) { thread_.quit(); });
    // Blocks with no time limit. It returns at once when the thread never ran.
    thread_.wait();
    // Never started means nothing was queued for deletion, so the pointers stay valid.
    if (!started_)
        return;
    // Nulling them turns every later post() to these objects into a no-op instead of a call on a
    // deleted object.
    messageServer_ = nullptr;
    pskReporter_ = nullptr;
    spotClient_ = nullptr;
    aprsClient_ = nullptr;
}

void NetworkController::sendNetworkMessage(QString const& type, QString const& value,
                                           Params const& params)
{
    if (!config_.stored().udpEnabled() && !config_.stored().tcpEnabled())
        return;
    Message const message{type, value, params};
    // The UDP client lives on this thread and is called directly.
    if (config_.stored().udpEnabled())
        messageClient_->send(message);
    // The server is on the network thread, so the message is copied into the queued call.
    if (config_.stored().tcpEnabled())
        post(messageServer_, [message](MessageServer& server) { server.send(message); });
}

void NetworkController::publishStatus()
{
    apiRequests_.publishStatus();
}

void NetworkController::udpNetworkMessage(Message const& message)
{
    // Requests are dropped unless the UDP API and its acceptance of requests are both on.
    if (config_.stored().udpEnabled() && config_.stored().accept_udp_requests())
        apiRequests_.dispatch(message);
}

void NetworkController::tcpNetworkMessage(Message const& message)
{
    // Taken before it is carried out: the server gives the next request now,
    // so that one whose handling waits in an event loop of its own (a box the
    // operator is to answer) leaves the other requests served by that loop.
    post(messageServer_, [id = message.id()](MessageServer& server) { server.requestTaken(id); });
    // requestTaken and requestHandled are posted whatever the settings, so the server learns that
    // each request is finished even when it was not dispatched.
    if (config_.stored().tcpEnabled() && config_.stored().accept_tcp_requests())
        apiRequests_.dispatch(message);
    // Queued behind the replies sent above, so the connection waits for nothing
    // more.
    post(messageServer_, [id = message.id()](MessageServer& server) { server.requestHandled(id); });
}

void NetworkController::prepareApi()
{
    // With the TCP API off, the server is only stopped and nothing else is applied.
    if (!config_.stored().tcpEnabled()) {
        post(messageServer_, [](MessageServer& server) { server.stop(); });
        return;
    }
    // The settings are read here on the GUI thread and captured, so the server applies one
    // consistent set and calls setServer before start().
    post(messageServer_, [accept = config_.stored().accept_tcp_requests(),
                          connections = config_.stored().tcp_max_connections(),
                          host = config_.stored().tcp_server_name(),
                          port = config_.stored().tcp_server_port()](MessageServer& server) {
        server.setAcceptRequests(accept);
        server.setMaxConnections(connections);
        server.setServer(host, port);
        server.start();
    });
}

void NetworkController::applyUdpApiPort(bool norvikOn, QString const& norvikHost,
                                        quint16 norvikPort, QString const& apiHost, quint16 apiPort)
{
    // Silencing needs both the protocol switch and a built client.
    bool const norvikRunning = norvikOn && norvikClient_;
    quint16 const port = udpApiClientPort(norvikRunning, norvikHost, norvikPort, apiHost, apiPort);
    messageClient_->set_server_port(port);
    // A zero port while the configured one is nonzero is reported as the NORVIK client having
    // taken the address.
    if (port == 0 && apiPort != 0)
        emit notice(
            tr("The JSON API sends nothing over UDP: the NORVIK client uses its address %1:%2")
                .arg(apiHost)
                .arg(apiPort));
}

void NetworkController::setSpotting(bool on)
{
    // Written first, because prepareApi and prepareSpotting both read the settings.
    config_.set_spot_to_reporting_networks(on);
    prepareApi();
    prepareSpotting();
}

void NetworkController::prepareSpotting()
{
    bool const spot = config_.spot_to_reporting_networks();
    if (spot) {
        // APRS-IS is wanted either for spotting to it or for the relay alone.
        bool const aprs = config_.spot_to_aprs() || config_.spot_to_aprs_relay();
        spotSetLocal();
        pskSetLocal();
        bool relay = false;
        if (aprs) {
            aprsSetLocal();
            post(aprsClient_, [host = config_.stored().aprs_server_name(),
                               port = config_.stored().aprs_server_port()](APRSISClient& client) {
                client.setSkipPercent(0.25f);
                client.setServer(host, port);
            });
            // The relay can be on only while APRS-IS is in use.
            relay = config_.spot_to_aprs_relay();
        }
        // Resumed first: switching the relay on connects at once, which a paused
        // client leaves to its next round of reports, up to a minute later.
        post(aprsClient_, [aprs, relay](APRSISClient& client) {
            client.setPaused(!aprs);
            client.setIncomingRelayEnabled(relay);
        });
    } else {
        // With spotting off, APRS-IS is paused and its relay stopped; the spotting client and PSK
        // Reporter get no call here.
        post(aprsClient_, [](APRSISClient& client) {
            client.setPaused(true);
            client.setIncomingRelayEnabled(false);
        });
    }
    // The station model follows the switch in both branches.
    context_.station().setOn(StationState::Switch::Spotting, spot);
}

void NetworkController::updateLocalStation()
{
    // Nothing is sent while spotting is off; prepareSpotting sends the local station when spotting
    // is switched on.
    if (!config_.spot_to_reporting_networks())
        return;
    spotSetLocal();
    pskSetLocal();
    if (config_.spot_to_aprs() || config_.spot_to_aprs_relay())
        aprsSetLocal();
}

void NetworkController::spotSetLocal()
{
    // The information is expanded now, on the GUI thread, with the current macro values, and only
    // the result is carried into the queued call.
    post(spotClient_, [callsign = config_.stored().my_callsign(), grid = config_.my_grid(),
                       info = expandedInfo(config_, parts_.macroValues())](SpotClient& client) {
        client.setLocalStation(callsign, grid, info);
    });
}

void NetworkController::pskSetLocal()
{
    post(pskReporter_, [callsign = config_.stored().my_callsign(), grid = config_.my_grid(),
                        info = expandedInfo(config_, parts_.macroValues())](PSKReporter& reporter) {
        reporter.setLocalStation(callsign, grid, info);
    });
}

void NetworkController::aprsSetLocal()
{
    // The program logs in under its own identity; the operator appears only
    // inside the frames, as the reporting station.
    QString const identity = QStringLiteral("APSKLM");
    // The second value is hashCallsign of the identity, turned into text.
    post(aprsClient_, [identity](APRSISClient& client) {
        client.setLocalStation(identity, QString::number(APRSISClient::hashCallsign(identity)));
    });
}

void NetworkController::spotCmd(CommandDetail const& cmd)
{
    // Dropped while spotting is off or when the sender is blacklisted.
    if (!config_.spot_to_reporting_networks() ||
        SpotReports::isBlacklisted(config_.spot_blacklist(), cmd.from))
        return;
    // cmd is copied whole into the queued call.
    post(spotClient_, [cmd](SpotClient& client) {
        client.enqueueCmd(SpotReports::spotCommandText(cmd.cmd), cmd.from, cmd.to, cmd.relayPath,
                          cmd.text, cmd.grid, cmd.extra, cmd.submode, cmd.dial, cmd.offset,
                          cmd.snr);
    });
}

void NetworkController::processSpots(QList<CallDetail>& queue)
{
    // Cleared so stations heard while spotting was off are not spotted when it comes back on.
    if (!config_.spot_to_reporting_networks()) {
        queue.clear();
        return;
    }
    auto const& station = context_.station();
    // The queue is kept as it is when the dial moved too recently, so its entries wait for a later
    // call. The drifted clock is turned from ms to seconds, for example 5500 ms to 5 s.
    if (queue.isEmpty() || !SpotReports::dialSettled(driftedCurrentMSecsSinceEpoch() / 1000,
                                                     station.dialChangedAt(), station.period()))
        return;
    QSet<QString> const blacklist = config_.spot_blacklist();
    while (!queue.isEmpty()) {
        CallDetail const d = queue.takeFirst();
        // Empty or blacklisted calls are taken off the queue without being reported.
        if (d.call.isEmpty() || SpotReports::isBlacklisted(blacklist, d.call))
            continue;
        qCDebug(mainwindow_velox) << "spotting call to reporting networks" << d.call << d.snr
                                  << d.dial << d.freq;
        // spotReport and pskLogReport check the switch and the blacklist again; both pass here.
        spotReport(d.submode, d.dial, d.freq, d.snr, d.call, d.grid);
        pskLogReport("VELOX", d.dial, d.freq, d.snr, d.call, d.grid, d.utcTimestamp);
        // FREQ is the sum of dial and offset: a dial of 7078000 and an offset of 1500 give
        // 7079500.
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

void NetworkController::spotReport(int submode, Radio::Frequency dial, int offset, int snr,
                                   QString const& callsign, QString const& grid)
{
    if (!config_.spot_to_reporting_networks() ||
        SpotReports::isBlacklisted(config_.spot_blacklist(), callsign))
        return;
    post(spotClient_, [=](SpotClient& client) {
        client.enqueueSpot(callsign, grid, submode, dial, offset, snr);
    });
}

void NetworkController::pskLogReport(QString const& mode, Radio::Frequency dial, int offset,
                                     int snr, QString const& callsign, QString const& grid,
                                     QDateTime const& utc)
{
    if (!config_.spot_to_reporting_networks() ||
        SpotReports::isBlacklisted(config_.spot_blacklist(), callsign))
        return;
    // The same sum: a dial of 14078000 and an offset of 1200 give 14079200.
    Radio::Frequency const frequency = dial + offset;
    post(pskReporter_, [=](PSKReporter& reporter) {
        reporter.addRemoteStation(callsign, grid, frequency, mode, snr, utc);
    });
}

void NetworkController::spotAprsCmd(CommandDetail const& cmd)
{
    // Only commands whose text is exactly " CMD", with its leading space, go to APRS-IS, and only
    // while APRS spotting is on.
    if (!config_.spot_to_reporting_networks() || !config_.spot_to_aprs() ||
        SpotReports::isBlacklisted(config_.spot_blacklist(), cmd.from) || cmd.cmd != " CMD")
        return;
    qCDebug(mainwindow_velox) << "APRSISClient Enqueueing Third Party Text" << cmd.from << cmd.text;
    post(aprsClient_, [by = SpotReports::aprsCallsign(config_.stored().my_callsign()),
                       from = SpotReports::aprsCallsign(cmd.from), text = cmd.text](
                          APRSISClient& client) { client.enqueueThirdParty(by, from, text); });
}

void NetworkController::spotAprsGrid(Radio::Frequency dial, int offset, int snr,
                                     QString const& callsign, QString const& grid)
{
    // A grid shorter than four characters is not spotted.
    if (!config_.spot_to_reporting_networks() || !config_.spot_to_aprs() ||
        SpotReports::isBlacklisted(config_.spot_blacklist(), callsign) || grid.size() < 4)
        return;
    // Both callsigns pass through aprsCallsign, and the comment is built on the GUI thread before
    // the call is queued.
    post(aprsClient_, [by = SpotReports::aprsCallsign(config_.stored().my_callsign()),
                       from = SpotReports::aprsCallsign(callsign), grid,
                       comment = SpotReports::aprsGridComment(dial, offset, snr, callsign)](
                          APRSISClient& client) { client.enqueueSpot(by, from, grid, comment); });
}

void NetworkController::sendQueuedReports()
{
    // Each post is dropped once stop() has nulled its pointer.
    post(spotClient_, [](SpotClient& client) { client.sendQueued(); });
    post(aprsClient_, [](APRSISClient& client) { client.sendReports(); });
    // false here, against true in applySettings when spotting has just been switched off.
    post(pskReporter_, [](PSKReporter& reporter) { reporter.sendReport(false); });
}

void NetworkController::pskReporterError(QString const& reason)
{
    qCDebug(mainwindow_velox) << "PSK Reporter Error:" << reason;
    emit statusNotice(tr("Spotting to PSK Reporter unavailable"));
}

void NetworkController::publishNorvikStatus(QString const& dxCall, bool decoding)
{
    // Nothing is sent before startNorvikClient() builds the mapper, or while the protocol is
    // switched off.
    if (!norvikMapper_ || !config_.stored().norvik_protocol_enabled())
        return;
    auto const& calls = parts_.records.calls;
    // The grid is taken from the heard calls only when dxCall was heard; otherwise it is empty.
    auto const dxGrid =
        !dxCall.isEmpty() && calls.contains(dxCall) ? calls.value(dxCall).grid : QString{};
    auto const& station = context_.station();
    auto const transmitting = station.transmitting();
    // The window's current message is sent only while transmitting.
    norvikMapper_->sendStatusUpdate(station.dialFrequency(), quint64(station.audioOffset()),
                                    "VELOX", dxCall, config_.stored().my_callsign(),
                                    config_.my_grid(), dxGrid, true, transmitting, decoding,
                                    transmitting ? parts_.window.currentMessage() : QString{});
}

void NetworkController::bandChanged(QString const& band, QString const& dxCall, bool decoding)
{
    // The NORVIK status goes out whether or not the endpoint is shared.
    publishNorvikStatus(dxCall, decoding);
    auto const& station = context_.station();
    if (station.norvikSharesUdpEndpoint())
        return;
    auto const dial = station.dialFrequency();
    sendNetworkMessage("RIG.FREQ", "",
                       {{"_ID", QVariant(-1)},
                        {"BAND", QVariant(band)},
                        {"FREQ", QVariant(quint64(dial + station.audioOffset()))},
                        {"DIAL", QVariant(quint64(dial))},
                        {"OFFSET", QVariant(quint64(station.audioOffset()))}});
}

void NetworkController::forwardDecode(bool isNew, QTime const& time, int snr, float dt,
                                      unsigned frequency, QString const& mode, QString const& text,
                                      bool lowConfidence)
{
    if (norvikMapper_)
        norvikMapper_->sendDecode(isNew, time, snr, dt, frequency, mode, text, lowConfidence);
}

bool NetworkController::checkForUpdates(bool manual)
{
    // Without an update URL nothing is asked and false is returned.
    QUrl const url = context_.endpoints().updateUrl;
    if (url.isEmpty())
        return false;
    // Parented to this controller and deleted later on either outcome, so a check that never
    // answers keeps its checker until the controller goes.
    auto* const checker = new UpdateChecker{this};
    connect(checker, &UpdateChecker::failed, this, [checker](QString const& reason) {
        qCDebug(mainwindow_velox) << "Checking for Updates Error:" << reason;
        checker->deleteLater();
    });
    connect(checker, &UpdateChecker::latestVersion, this,
            [this, checker, manual](QString const& latest) {
                checker->deleteLater();
                // deleteLater only defers the deletion, so the signal can still be emitted safely
                // after it.
                emit latestVersion(latest, manual);
            });
    qCDebug(mainwindow_velox) << "Checking for Updates...";
    checker->check(url);
    return true;
}
