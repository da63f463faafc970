#pragma once

#include "engine/CallDetail.h"
#include "engine/Message.h"

#include <QHash>
#include <QMap>
#include <QString>

class ApiStation;
class ApplicationContext;
class AutoreplyConfirmation;
class Configuration;
class InboxStorage;
class StationState;
class TxMessageQueue;
struct ReceivedActivity;

// The JSON API's request handler: finds the one handler whose request type is
// exactly the message's type, runs it against the station and sends its reply
// with the request's id as a number in "_ID". Requests are outside input: a
// request that changes the rig, the transmitter or the station is carried out
// only when its flag reads strictly as one (true, 1, on, yes; false, 0, off, no;
// any case) and each number it gives lies within what the program allows;
// otherwise it changes nothing and is answered with an "API.ERROR" naming the
// parameter. A message to send must be given as text: a number, a boolean, an
// array or an object is answered with "API.ERROR" too. A parameter that is
// absent reads as the handler's default, and a request that cannot be carried
// out safely is answered with "API.ERROR" too.
//
// The station's identity, switches, submode and offset are read from the settings and
// the station model, the heard stations and the queues from the engine's
// records; only what is still the window's own goes through ApiStation.
class ApiRequestDispatcher
{
public:
    // The engine's records the handlers read and change.
    struct Records
    {
        ReceivedActivity const& activity;
        // Every station heard, by callsign.
        QMap<QString, CallDetail> const& calls;
        TxMessageQueue const& queue;
        AutoreplyConfirmation& confirmation;
        InboxStorage& inbox;
    };

    ApiRequestDispatcher(ApplicationContext const& context, Records records, ApiStation& window);

    // False when no handler took the request (an unknown type, or
    // "TX.SEND_MESSAGE" without text); "PING" is taken and answered by nothing.
    bool dispatch(Message const& request);

    // The station's status event "STATION.STATUS" for the API peers, unless
    // the NORVIK peer shares the UDP API's endpoint.
    void publishStatus();

private:
    using Handler = bool (ApiRequestDispatcher::*)(Message const&);

    void reply(Message const& request, QString const& type, QString const& value,
               Message::Params params = {});
    void error(Message const& request, QString const& text);
    // Answers "API.ERROR" when the settings file did not take the request's change.
    bool refusedUnsaved(Message const& request);

    bool ping(Message const&);
    bool getPtt(Message const&);
    bool setTune(Message const&);
    bool txHalt(Message const&);
    bool getFreq(Message const&);
    bool setFreq(Message const&);
    bool raiseWindow(Message const&);

    bool getCallsign(Message const&);
    bool getGrid(Message const&);
    bool setGrid(Message const&);
    bool getInfo(Message const&);
    bool setInfo(Message const&);
    bool getStatus(Message const&);
    bool setStatus(Message const&);
    bool version(Message const&);
    bool getOs(Message const&);
    bool getSpot(Message const&);
    bool setSpot(Message const&);
    bool getConfig(Message const&);
    bool setAutoReply(Message const&);
    bool setHeartbeat(Message const&);
    bool setHeartbeatAck(Message const&);
    bool setMultiDecoder(Message const&);
    bool setHeartbeatInterval(Message const&);
    bool setHeartbeatTimer(Message const&);
    bool sendHeartbeat(Message const&);
    bool setAutoreplyConfirmation(Message const&);
    bool autoreplyConfirmResponse(Message const&);
    bool setGroups(Message const&);
    bool setAvoidAllcall(Message const&);

    bool getCallActivity(Message const&);
    bool getCallSelected(Message const&);
    bool getBandActivity(Message const&);
    bool getRxText(Message const&);
    bool getFreeOffsets(Message const&);
    bool getFilter(Message const&);
    bool setFilter(Message const&);
    bool setFilterEnabled(Message const&);
    bool getTxText(Message const&);
    bool setTxText(Message const&);
    bool sendMessage(Message const&);
    bool getQueueDepth(Message const&);
    bool getSpeed(Message const&);
    bool setSpeed(Message const&);

    bool getInboxMessages(Message const&);
    bool storeInboxMessage(Message const&);

    Configuration& configuration_;
    StationState& station_;
    Records records_;
    ApiStation& window_;
    QHash<QString, Handler> handlers_;
};
