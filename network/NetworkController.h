#pragma once

#include "engine/ComposeMacros.h"
#include "network/ApiRequestDispatcher.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QThread>
#include <QTime>
#include <QVariant>

#include <functional>

class APRSISClient;
class AprsInboundRelay;
class MessageClient;
class MessageServer;
class NorvikMessageClient;
class NorvikMessageMapper;
class PSKReporter;
class SpotClient;
class TCPClient;
class TxMessageQueue;
struct CommandDetail;

// The program's network services and the thread they run on: the JSON API's
// UDP client and TCP server with its request handlers, the NORVIK client and
// its mapper, the TCP client of the outside logger, the reporting clients
// (spotting service, PSK Reporter, APRS-IS and the relay of APRS-IS messages
// to the air) and the update check. It applies the settings to them when they
// change and keeps the API's UDP client silent while a NORVIK client writes to
// the same address.
//
// Start-up, in this order: construction builds every client and moves the TCP
// server and the reporting clients to the network thread (named
// "networkThread"); startNorvikClient() builds the NORVIK client when its
// protocol is on; start() starts the thread, on which the spotting client and
// PSK Reporter start; applySettings() starts the TCP server and the reporting
// as the settings say. Shutdown: closing() tells the API peers, stop() ends
// the thread, which deletes the objects on it; the destructor stops it too.
//
// Lives on the GUI thread, and every method is called there; the objects on the
// network thread are reached only through queued calls, which run there in the
// order they were made.
class NetworkController : public QObject
{
    Q_OBJECT

public:
    using Params = QMap<QString, QVariant>;

    // What the services read and change besides the settings and the station model.
    struct Parts
    {
        // What the JSON API's request handlers read and change, and the
        // window's side of them, which also sends their replies back here.
        ApiRequestDispatcher::Records records;
        ApiStation& window;
        // Where messages relayed from APRS-IS wait to go on the air.
        TxMessageQueue& transmitQueue;
        // The compose macros' values as they are now: the station information
        // the reporting networks are given is expanded with them.
        std::function<ComposeMacros::Values()> macroValues;
    };

    // `programVersion` is how the reporting clients name the program.
    NetworkController(ApplicationContext const& context, QString const& programVersion, Parts parts,
                      QObject* parent = nullptr);
    ~NetworkController() override;

    // Start-up and shutdown.
    void startNorvikClient();
    void setThreadPriority(QThread::Priority priority);
    void start();
    // Applies the settings of the API and the reporting networks: after
    // start-up and each time the settings dialog is accepted. `wasSpotting`:
    // whether spotting was on before; switched off, PSK Reporter sends what it
    // holds at once.
    void applySettings(bool wasSpotting = false);
    // "STATION.CLOSING" to the API peers.
    void closing();
    // Ends the network thread once it has run every call made to the objects
    // on it, without a time limit; the objects are deleted as it finishes.
    void stop();

    // The JSON API. Sent to the UDP peer while the UDP API is on and to every
    // TCP client (or, for a reply, to the one that asked) while the TCP API is
    // on; nothing while neither is.
    void sendNetworkMessage(QString const& type, QString const& value, Params const& params = {});
    // The station's status event to the API peers (ApiRequestDispatcher::publishStatus).
    void publishStatus();
    // Starts or stops the TCP server as the settings say.
    void prepareApi();

    // Reporting. The spotting switch written to the settings, then the API
    // and the reporting networks set up anew.
    void setSpotting(bool on);
    // Hands the settings' spotting choices to the spotting client, PSK
    // Reporter and the APRS-IS client, and the switch to the station model.
    void prepareSpotting();
    // The local station for each reporting network, with its information
    // expanded: after a change of the dial.
    void updateLocalStation();
    // Drains the heard stations waiting to be spotted once the dial has been
    // settled for most of a period: each goes to the spotting service and PSK
    // Reporter and raises "RX.SPOT". Emptied while spotting is off.
    void processSpots(QList<CallDetail>& queue);
    // A received directed command to the spotting service; one to @APRSIS
    // (a text, or a heard grid) to APRS-IS.
    void spotCmd(CommandDetail const& cmd);
    void spotAprsCmd(CommandDetail const& cmd);
    void spotAprsGrid(Radio::Frequency dial, int offset, int snr, QString const& callsign,
                      QString const& grid);

    // NORVIK. The station's status while the protocol is on; `dxCall` the
    // station selected, `decoding` as the caller counts it.
    void publishNorvikStatus(QString const& dxCall, bool decoding);
    // The station moved to another band: the NORVIK status, and the API peers
    // are told unless a NORVIK peer shares their endpoint.
    void bandChanged(QString const& band, QString const& dxCall, bool decoding);
    // Null while no NORVIK client was built.
    NorvikMessageMapper* norvikMapper() const { return norvikMapper_; }
    NorvikMessageClient* norvikClient() const { return norvikClient_; }

    // The outside logger's connection.
    TCPClient& loggerClient() const { return *loggerClient_; }

    // Asks the update service for the latest version; `latestVersion` follows
    // unless the check fails. False, and nothing asked, when the program has
    // no update service.
    bool checkForUpdates(bool manual);

public slots:
    // The reporting clients send what they have queued now rather than at
    // their timers' next tick.
    void sendQueuedReports();
    // A decode to the NORVIK peer, while there is one.
    void forwardDecode(bool isNew, QTime const& time, int snr, float dt, unsigned frequency,
                       QString const& mode, QString const& text, bool lowConfidence);

signals:
    // A line for the received text that stays.
    void notice(QString const& text);
    // A line for the received text, at `time`, about a relayed APRS-IS message.
    void relayNotice(QDateTime const& time, QString const& text);
    // A short notice for the status bar.
    void statusNotice(QString const& text);
    // The update service's answer to checkForUpdates.
    void latestVersion(QString const& latest, bool manual);

private:
    void udpNetworkMessage(Message const& message);
    void tcpNetworkMessage(Message const& message);
    void pskReporterError(QString const& reason);
    void applyUdpApiPort(bool norvikOn, QString const& norvikHost, quint16 norvikPort,
                         QString const& apiHost, quint16 apiPort);
    void spotSetLocal();
    void pskSetLocal();
    void aprsSetLocal();
    void spotReport(int submode, Radio::Frequency dial, int offset, int snr,
                    QString const& callsign, QString const& grid);
    void pskLogReport(QString const& mode, Radio::Frequency dial, int offset, int snr,
                      QString const& callsign, QString const& grid, QDateTime const& utc);
    // Runs `call` with the object on the network thread, after every call made before.
    template <class Object, class Call> void post(Object* object, Call call);

    ApplicationContext const& context_;
    Configuration& config_;
    Parts parts_;
    QThread thread_{this};
    QThread::Priority threadPriority_ = QThread::LowPriority;
    bool started_ = false;
    // The GUI thread's.
    MessageClient* messageClient_;
    TCPClient* loggerClient_;
    AprsInboundRelay* aprsInboundRelay_;
    NorvikMessageClient* norvikClient_ = nullptr;
    NorvikMessageMapper* norvikMapper_ = nullptr;
    // The network thread's: null once it has finished.
    MessageServer* messageServer_;
    PSKReporter* pskReporter_;
    SpotClient* spotClient_;
    APRSISClient* aprsClient_;
    ApiRequestDispatcher apiRequests_;
};
