/*
 * Carries out API requests by type name. The constructor fills handlers_ with one member function
 * per type. dispatch() first checks a request against requestRules() through refusal(), then runs
 * the handler inside window_.carryOut(), so that any message box the handler raises also reaches
 * the requester as API.ERROR. Handlers read and change the station through configuration_,
 * station_, records_ and window_, and answer through reply(), which tags each answer with the
 * request's _ID. Settings that are saved go through refusedUnsaved(), which turns a failed save
 * into an error in place of the usual reply.
 */
#include "network/ApiRequestDispatcher.h"

#include "base/DriftingDateTime.h"
#include "base/Flag.h"
#include "codec/Varicode.h"
#include "engine/ApplicationContext.h"
#include "engine/AutoreplyConfirmation.h"
#include "engine/CommandDetail.h"
#include "engine/EngineLogging.h"
#include "engine/Inbox.h"
#include "engine/InboxStorage.h"
#include "engine/ReceivedActivity.h"
#include "engine/StationState.h"
#include "engine/TxMessageQueue.h"
#include "modem/VeloxSubmode.h"
#include "network/ApiStation.h"
#include "network/FreeOffsets.h"
#include "settings/Bands.h"
#include "settings/Configuration.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSysInfo>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

int intParam(Message const& request, QString const& key, int fallback = 0)
{
    // An absent parameter gives fallback, and one that does not convert gives 0.
    return request.params().value(key, fallback).toInt();
}

QString textParam(Message const& request, QString const& key)
{
    return request.params().value(key, QString{}).toString();
}

// The parameter when it is present and converts to an int.
std::optional<int> presentInt(Message const& request, QString const& key)
{
    auto const params = request.params();
    auto const it = params.constFind(key);
    if (it == params.cend())
        return std::nullopt;
    bool ok = false;
    int const number = it->toInt(&ok);
    // Unlike intParam(), a value such as "abc" yields nothing here, so setFreq() and setFilter()
    // leave that setting alone.
    return ok ? std::optional<int>{number} : std::nullopt;
}

QString lastCharacters(QString const& text)
{
    // The last 1024 characters; shorter text comes back whole.
    return text.right(1024);
}

// A flag as a request gives it: a text that readFlag() reads, a JSON true or
// false, or the JSON number 1 or 0.
std::optional<bool> requestFlag(QVariant const& given)
{
    switch (given.typeId()) {
    case QMetaType::Bool:
        return given.toBool();
    case QMetaType::LongLong:
    case QMetaType::Double: {
        // JSON numbers count only when exactly 1 or 0: 1.0 is true, while 2 or 0.5 is no flag.
        double const number = given.toDouble();
        if (number == 1 || number == 0)
            return number == 1;
        return std::nullopt;
    }
    default:
        // Any other type, text above all, is read by readFlag() in its text form.
        return readFlag(given.toString());
    }
}

// The request's value as a flag; dispatch() has refused a value that is none.
bool flag(Message const& request)
{
    return requestFlag(request.valueAsGiven()).value_or(false);
}

// A whole number given as a JSON number or as decimal text.
std::optional<qint64> readInteger(QVariant const& given)
{
    switch (given.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return given.toLongLong();
    case QMetaType::Double: {
        // Beyond 2^53 a double no longer holds every whole number.
        double const number = given.toDouble();
        // 10000000.0 passes as 10000000; 1.5, infinity and NaN are refused.
        if (!std::isfinite(number) || std::trunc(number) != number || std::abs(number) > 0x1p53)
            return std::nullopt;
        return static_cast<qint64>(number);
    }
    case QMetaType::QString: {
        bool ok = false;
        // "7078000" converts, but "7.5" or "7k" does not.
        qint64 const number = given.toString().toLongLong(&ok);
        return ok ? std::optional<qint64>{number} : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// A numeric parameter of a request that changes the station, and the values
// the program itself allows for it; one that is absent keeps its default.
struct NumberRule
{
    QString name;
    qint64 lowest;
    qint64 highest;
};

// What a request that changes the rig, the transmitter or the station must
// carry: a flag as its value, and numbers within their bounds; or text as its
// value.
struct RequestRule
{
    bool valueIsFlag = false;
    QList<NumberRule> numbers;
    bool valueIsText = false;
};

constexpr qint64 highestOffset = 5000;                          // Hz, the top of the audio passband
constexpr qint64 highestDial = std::numeric_limits<int>::max(); // what the dial setter takes
constexpr qint64 longestHeartbeatInterval = 1440; // minutes, as the repeat menu offers

// Built once. A type without an entry is not checked at all. For RIG.SET_FREQ both numbers are
// optional, but each one present must lie within its range.
QHash<QString, RequestRule> const& requestRules()
{
    static QHash<QString, RequestRule> const rules{
        {"RIG.SET_TUNE", {true, {}}},
        {"RIG.SET_FREQ", {false, {{"DIAL", 1, highestDial}, {"OFFSET", 0, highestOffset}}}},
        {"STATION.SET_SPOT", {true, {}}},
        {"STATION.SET_AUTO_REPLY", {true, {}}},
        {"STATION.SET_VELOXHB", {true, {}}},
        {"STATION.SET_HBACK", {true, {}}},
        {"STATION.SET_MULTI_DECODER", {true, {}}},
        {"STATION.SET_HB_INTERVAL", {false, {{"INTERVAL", 0, longestHeartbeatInterval}}}},
        {"STATION.SET_HB_TIMER", {true, {}}},
        {"STATION.SET_AUTOREPLY_CONFIRMATION", {true, {}}},
        {"STATION.AUTOREPLY_CONFIRM_RESPONSE",
         {true, {{"CONFIRM_ID", 0, std::numeric_limits<int>::max()}}}},
        {"STATION.SET_AVOID_ALLCALL", {true, {}}},
        {"RX.SET_FILTER", {false, {{"CENTER", 0, highestOffset}, {"WIDTH", 0, highestOffset}}}},
        {"RX.SET_FILTER_ENABLED", {true, {}}},
        {"MODE.SET_SPEED", {false, {{"SPEED", 0, 8}}}},
        {"TX.SEND_MESSAGE", {false, {}, true}},
    };
    return rules;
}

// Why the request may not be carried out as it stands, naming the parameter;
// nothing when its parameters are what its handler allows.
std::optional<QString> refusal(Message const& request, Bands const& bands)
{
    auto const rule = requestRules().constFind(request.type());
    if (rule == requestRules().cend())
        return std::nullopt;
    // A flag request whose value is "maybe" is refused here, quoting at most 64 characters of the
    // given value.
    if (rule->valueIsFlag && !requestFlag(request.valueAsGiven()))
        return QString{"Invalid value: \"%1\" is no flag (true, false, on, off, yes, no, 1 or 0)"}
            .arg(request.valueAsGiven().toString().left(64));
    if (rule->valueIsText && request.valueAsGiven().typeId() != QMetaType::QString)
        return QString{"Invalid value: the message to send is no text"};
    auto const params = request.params();
    // A number is checked only when its parameter is present: OFFSET 6000 is refused as "no whole
    // number from 0 to 5000", and a missing OFFSET passes.
    for (NumberRule const& number : rule->numbers) {
        auto const given = params.constFind(number.name);
        if (given == params.cend())
            continue;
        auto const value = readInteger(*given);
        if (!value || *value < number.lowest || *value > number.highest)
            return QString{"Invalid %1: \"%2\" is no whole number from %3 to %4"}
                .arg(number.name, given->toString().left(64))
                .arg(number.lowest)
                .arg(number.highest);
    }
    // The rig is tuned only within an amateur band; a rig that cannot reach a
    // frequency in one reports that itself.
    if (request.type() == "RIG.SET_FREQ" && params.contains("DIAL")) {
        // The loop above has already refused a DIAL that readInteger() cannot read, so a value is
        // there.
        qint64 const dial = *readInteger(params.value("DIAL"));
        if (bands.find(Radio::Frequency(dial)).isEmpty())
            return QString{"Invalid DIAL: %1 Hz lies in no band"}.arg(dial);
    }
    // SPEED has already passed the 0 to 8 range; here it must also be a number that Varicode
    // accepts as a submode.
    if (request.type() == "MODE.SET_SPEED" && params.contains("SPEED") &&
        !Varicode::isSubmode(static_cast<int>(*readInteger(params.value("SPEED")))))
        return QString{"Invalid SPEED: %1 is no speed"}.arg(params.value("SPEED").toString());
    return std::nullopt;
}

} // namespace

ApiRequestDispatcher::ApiRequestDispatcher(ApplicationContext const& context, Records records,
                                           ApiStation& window)
    : configuration_{context.configuration()}, station_{context.station()}, records_{records},
      window_{window}
{
    // A type missing from this table has a null handler, which dispatch() treats as unhandled.
    handlers_ = {
        {"PING", &ApiRequestDispatcher::ping},
        {"RIG.GET_PTT", &ApiRequestDispatcher::getPtt},
        {"RIG.SET_TUNE", &ApiRequestDispatcher::setTune},
        {"RIG.TX_HALT", &ApiRequestDispatcher::txHalt},
        {"RIG.GET_FREQ", &ApiRequestDispatcher::getFreq},
        {"RIG.SET_FREQ", &ApiRequestDispatcher::setFreq},
        {"WINDOW.RAISE", &ApiRequestDispatcher::raiseWindow},
        {"STATION.GET_CALLSIGN", &ApiRequestDispatcher::getCallsign},
        {"STATION.GET_GRID", &ApiRequestDispatcher::getGrid},
        {"STATION.SET_GRID", &ApiRequestDispatcher::setGrid},
        {"STATION.GET_INFO", &ApiRequestDispatcher::getInfo},
        {"STATION.SET_INFO", &ApiRequestDispatcher::setInfo},
        {"STATION.GET_STATUS", &ApiRequestDispatcher::getStatus},
        {"STATION.SET_STATUS", &ApiRequestDispatcher::setStatus},
        {"STATION.VERSION", &ApiRequestDispatcher::version},
        {"STATION.GET_OS", &ApiRequestDispatcher::getOs},
        {"STATION.GET_SPOT", &ApiRequestDispatcher::getSpot},
        {"STATION.SET_SPOT", &ApiRequestDispatcher::setSpot},
        {"STATION.GET_CONFIG", &ApiRequestDispatcher::getConfig},
        {"STATION.SET_AUTO_REPLY", &ApiRequestDispatcher::setAutoReply},
        {"STATION.SET_VELOXHB", &ApiRequestDispatcher::setHeartbeat},
        {"STATION.SET_HBACK", &ApiRequestDispatcher::setHeartbeatAck},
        {"STATION.SET_MULTI_DECODER", &ApiRequestDispatcher::setMultiDecoder},
        {"STATION.SET_HB_INTERVAL", &ApiRequestDispatcher::setHeartbeatInterval},
        {"STATION.SET_HB_TIMER", &ApiRequestDispatcher::setHeartbeatTimer},
        {"STATION.SEND_HB", &ApiRequestDispatcher::sendHeartbeat},
        {"STATION.SET_AUTOREPLY_CONFIRMATION", &ApiRequestDispatcher::setAutoreplyConfirmation},
        {"STATION.AUTOREPLY_CONFIRM_RESPONSE", &ApiRequestDispatcher::autoreplyConfirmResponse},
        {"STATION.SET_GROUPS", &ApiRequestDispatcher::setGroups},
        {"STATION.SET_AVOID_ALLCALL", &ApiRequestDispatcher::setAvoidAllcall},
        {"RX.GET_CALL_ACTIVITY", &ApiRequestDispatcher::getCallActivity},
        {"RX.GET_CALL_SELECTED", &ApiRequestDispatcher::getCallSelected},
        {"RX.GET_BAND_ACTIVITY", &ApiRequestDispatcher::getBandActivity},
        {"RX.GET_TEXT", &ApiRequestDispatcher::getRxText},
        {"RX.GET_FREE_OFFSETS", &ApiRequestDispatcher::getFreeOffsets},
        {"RX.GET_FILTER", &ApiRequestDispatcher::getFilter},
        {"RX.SET_FILTER", &ApiRequestDispatcher::setFilter},
        {"RX.SET_FILTER_ENABLED", &ApiRequestDispatcher::setFilterEnabled},
        {"TX.GET_TEXT", &ApiRequestDispatcher::getTxText},
        {"TX.SET_TEXT", &ApiRequestDispatcher::setTxText},
        {"TX.SEND_MESSAGE", &ApiRequestDispatcher::sendMessage},
        {"TX.GET_QUEUE_DEPTH", &ApiRequestDispatcher::getQueueDepth},
        {"MODE.GET_SPEED", &ApiRequestDispatcher::getSpeed},
        {"MODE.SET_SPEED", &ApiRequestDispatcher::setSpeed},
        {"INBOX.GET_MESSAGES", &ApiRequestDispatcher::getInboxMessages},
        {"INBOX.STORE_MESSAGE", &ApiRequestDispatcher::storeInboxMessage},
    };
}

bool ApiRequestDispatcher::dispatch(Message const& request)
{
    QString const type = request.type();
    // PING returns true at once, without a reply and without logging.
    if (type == "PING")
        return true;
    qCDebug(mainwindow_velox) << "try processing network message" << type << request.id();
    auto const handler = handlers_.value(type);
    // Only types with a handler are checked, so an unknown type is reported as unprocessed rather
    // than refused.
    if (handler) {
        if (auto const why = refusal(request, *configuration_.bands())) {
            error(request, *why);
            return true;
        }
    }
    // handled is set inside the lambda and read only after carryOut() returns.
    bool handled = false;
    // What stopped the request, told the operator in a box, is told the
    // requester too.
    auto const told = window_.carryOut([&] { handled = handler && (this->*handler)(request); });
    for (QString const& text : told)
        error(request, text);
    if (handled)
        return true;
    qCDebug(mainwindow_velox) << "Unable to process networkMessage:" << type;
    return false;
}

void ApiRequestDispatcher::publishStatus()
{
    // The Norvik status goes out first; when it shares the UDP endpoint, STATION.STATUS is left
    // out.
    window_.publishNorvikStatus();
    if (station_.norvikSharesUdpEndpoint())
        return;
    quint64 const dial = window_.dialFrequency();
    int const offset = station_.audioOffset();
    // Sent without _ID, since no request prompted it; FREQ is dial plus offset, so 7078000 and
    // 1500 give 7079500.
    window_.sendApiMessage("STATION.STATUS", QString{},
                           {{"FREQ", QVariant::fromValue<quint64>(dial + offset)},
                            {"DIAL", QVariant::fromValue<quint64>(dial)},
                            {"OFFSET", offset},
                            {"SPEED", int(station_.submode())},
                            {"SELECTED", window_.selectedCallsign()}});
}

void ApiRequestDispatcher::reply(Message const& request, QString const& type, QString const& value,
                                 Message::Params params)
{
    // params is a copy, so adding _ID leaves the caller's map alone; insert() replaces any _ID the
    // caller put there.
    params.insert("_ID", QVariant::fromValue<qint64>(request.id()));
    window_.sendApiMessage(type, value, params);
}

void ApiRequestDispatcher::error(Message const& request, QString const& text)
{
    qCDebug(mainwindow_velox) << "refused network message" << request.type() << text;
    // The refusal text becomes the value of an API.ERROR reply.
    reply(request, "API.ERROR", text);
}

bool ApiRequestDispatcher::refusedUnsaved(Message const& request)
{
    // Called after a setter has run. An empty failure text means the save worked; otherwise the
    // requester gets "Settings not saved: …" instead of the usual reply, and true tells the caller
    // to stop.
    QString const failure = configuration_.settings_write_failure();
    if (failure.isEmpty())
        return false;
    error(request, QString{"Settings not saved: %1"}.arg(failure));
    return true;
}

bool ApiRequestDispatcher::ping(Message const&)
{
    return true;
}

bool ApiRequestDispatcher::getPtt(Message const& request)
{
    bool const ptt = station_.transmitting();
    // MESSAGE is filled only while transmitting.
    reply(request, "RIG.PTT_STATUS", QString{},
          {{"PTT", ptt}, {"MESSAGE", ptt ? window_.currentMessage() : QString{}}});
    return true;
}

bool ApiRequestDispatcher::setTune(Message const& request)
{
    window_.setTune(flag(request));
    // The reply reads the tuning state back, so it shows what the station did, not what was asked.
    reply(request, "RIG.SET_TUNE", QString{}, {{"value", station_.tuning()}});
    return true;
}

bool ApiRequestDispatcher::txHalt(Message const& request)
{
    window_.haltTx();
    // value reports whether the transmitter is still enabled after the halt.
    reply(request, "RIG.TX_HALT", QString{},
          {{"value", station_.isOn(StationState::Switch::TransmitterEnabled)}});
    return true;
}

bool ApiRequestDispatcher::getFreq(Message const& request)
{
    // As in publishStatus(), a shared endpoint means no RIG.FREQ reply, though the request still
    // counts as handled.
    window_.publishNorvikStatus();
    if (station_.norvikSharesUdpEndpoint())
        return true;
    quint64 const dial = window_.dialFrequency();
    // A negative offset is reported as 0 here.
    quint64 const offset = static_cast<quint64>(std::max(station_.audioOffset(), 0));
    reply(request, "RIG.FREQ", QString{},
          {{"FREQ", QVariant::fromValue(dial + offset)},
           {"DIAL", QVariant::fromValue(dial)},
           {"OFFSET", QVariant::fromValue(offset)}});
    return true;
}

bool ApiRequestDispatcher::setFreq(Message const& request)
{
    // Either number may be missing; an absent one leaves that setting unchanged, and no reply is
    // sent.
    if (auto const dial = presentInt(request, "DIAL"))
        window_.setDialFrequency(*dial);
    if (auto const offset = presentInt(request, "OFFSET"))
        window_.changeOffset(*offset);
    return true;
}

bool ApiRequestDispatcher::raiseWindow(Message const&)
{
    window_.raiseWindow();
    return true;
}

bool ApiRequestDispatcher::getCallsign(Message const& request)
{
    reply(request, "STATION.CALLSIGN", configuration_.stored().my_callsign());
    return true;
}

bool ApiRequestDispatcher::getGrid(Message const& request)
{
    reply(request, "STATION.GRID", configuration_.my_grid());
    return true;
}

bool ApiRequestDispatcher::setGrid(Message const& request)
{
    // setGrid, setInfo and setStatus each reply with the value read back after the change.
    configuration_.set_dynamic_location(request.value());
    return getGrid(request);
}

bool ApiRequestDispatcher::getInfo(Message const& request)
{
    reply(request, "STATION.INFO", configuration_.my_info());
    return true;
}

bool ApiRequestDispatcher::setInfo(Message const& request)
{
    configuration_.set_dynamic_station_info(request.value());
    return getInfo(request);
}

bool ApiRequestDispatcher::getStatus(Message const& request)
{
    reply(request, "STATION.STATUS", configuration_.my_status());
    return true;
}

bool ApiRequestDispatcher::setStatus(Message const& request)
{
    configuration_.set_dynamic_station_status(request.value());
    return getStatus(request);
}

bool ApiRequestDispatcher::version(Message const& request)
{
    reply(request, "STATION.VERSION", QString{},
          {{"VERSION", QCoreApplication::applicationVersion()}});
    return true;
}

bool ApiRequestDispatcher::getOs(Message const& request)
{
    reply(request, "STATION.GET_OS", QString{},
          {{"OS_NAME", QSysInfo::prettyProductName()},
           {"OS_KERNEL", QSysInfo::kernelType()},
           {"OS_KERNEL_VERSION", QSysInfo::kernelVersion()}});
    return true;
}

bool ApiRequestDispatcher::getSpot(Message const& request)
{
    reply(request, "STATION.SPOT", QString{},
          {{"value", station_.isOn(StationState::Switch::Spotting)}});
    return true;
}

bool ApiRequestDispatcher::setSpot(Message const& request)
{
    window_.setSpotting(flag(request));
    // getSpot() runs only when the setting was saved; both paths return true.
    return refusedUnsaved(request) || getSpot(request);
}

bool ApiRequestDispatcher::getConfig(Message const& request)
{
    using S = StationState::Switch;
    reply(request, "STATION.CONFIG", QString{},
          {{"AUTO_REPLY", station_.isOn(S::AutoReply)},
           {"VELOXHB", station_.isOn(S::Heartbeat)},
           {"HBACK", station_.isOn(S::HeartbeatAcks)},
           {"MULTI_DECODER", station_.isOn(S::MultiDecode)},
           {"HB_INTERVAL", window_.heartbeatInterval()},
           {"HB_TIMER_ACTIVE", window_.heartbeatLoopActive()},
           {"MONITOR", station_.isOn(S::Monitor)},
           {"TX_ENABLED", station_.isOn(S::TransmitterEnabled)},
           {"SPEED", int(station_.submode())},
           {"CAN_HB", station_.heartbeatsPossible()},
           {"AUTOREPLY_CONFIRMATION", configuration_.stored().autoreply_confirmation()},
           {"MY_GROUPS", configuration_.my_groups().values()},
           {"AVOID_ALLCALL", configuration_.stored().avoid_allcall()}});
    return true;
}

bool ApiRequestDispatcher::setAutoReply(Message const& request)
{
    // The reply reads the switch back rather than echoing the request.
    station_.setOn(StationState::Switch::AutoReply, flag(request));
    reply(request, "STATION.SET_AUTO_REPLY", QString{},
          {{"AUTO_REPLY", station_.isOn(StationState::Switch::AutoReply)}});
    return true;
}

bool ApiRequestDispatcher::setHeartbeat(Message const& request)
{
    station_.setOn(StationState::Switch::Heartbeat, flag(request));
    reply(request, "STATION.SET_VELOXHB", QString{},
          {{"VELOXHB", station_.isOn(StationState::Switch::Heartbeat)}});
    return true;
}

bool ApiRequestDispatcher::setHeartbeatAck(Message const& request)
{
    station_.setOn(StationState::Switch::HeartbeatAcks, flag(request));
    reply(request, "STATION.SET_HBACK", QString{},
          {{"HBACK", station_.isOn(StationState::Switch::HeartbeatAcks)}});
    return true;
}

bool ApiRequestDispatcher::setMultiDecoder(Message const& request)
{
    station_.setOn(StationState::Switch::MultiDecode, flag(request));
    reply(request, "STATION.SET_MULTI_DECODER", QString{},
          {{"MULTI_DECODER", station_.isOn(StationState::Switch::MultiDecode)}});
    return true;
}

bool ApiRequestDispatcher::setHeartbeatInterval(Message const& request)
{
    // An absent INTERVAL reaches the setter as 0; refusal() has kept any INTERVAL that is present
    // within 0 to 1440.
    window_.setHeartbeatInterval(intParam(request, "INTERVAL"));
    reply(request, "STATION.SET_HB_INTERVAL", QString{},
          {{"HB_INTERVAL", window_.heartbeatInterval()}});
    return true;
}

bool ApiRequestDispatcher::setHeartbeatTimer(Message const& request)
{
    station_.setOn(StationState::Switch::HeartbeatTimer, flag(request));
    reply(request, "STATION.SET_HB_TIMER", QString{},
          {{"HB_TIMER_ACTIVE", station_.isOn(StationState::Switch::HeartbeatTimer)}});
    return true;
}

bool ApiRequestDispatcher::sendHeartbeat(Message const& request)
{
    window_.sendHeartbeat();
    reply(request, "STATION.SEND_HB", QString{});
    return true;
}

bool ApiRequestDispatcher::setAutoreplyConfirmation(Message const& request)
{
    bool const on = flag(request);
    configuration_.set_autoreply_confirmation(on);
    if (refusedUnsaved(request))
        return true;
    // This reply echoes the requested flag rather than reading the setting back.
    reply(request, "STATION.AUTOREPLY_CONFIRMATION", QString{}, {{"AUTOREPLY_CONFIRMATION", on}});
    return true;
}

bool ApiRequestDispatcher::autoreplyConfirmResponse(Message const& request)
{
    // An absent CONFIRM_ID gives id 0.
    int const id = intParam(request, "CONFIRM_ID");
    bool const accepted = flag(request);
    // The text is read before respond() is called and is sent along with the outcome.
    QString const text = records_.confirmation.message(id);
    // If respond() fails, nothing at all is sent back.
    if (!records_.confirmation.respond(id, accepted))
        return true;
    window_.sendApiMessage(
        "STATION.AUTOREPLY_CONFIRMED", QString{},
        {{"_ID", -1}, {"CONFIRM_ID", id}, {"ACCEPTED", accepted}, {"MESSAGE", text}});
    return true;
}

bool ApiRequestDispatcher::setGroups(Message const& request)
{
    QStringList groups;
    QVariant const given = request.params().value("GROUPS");
    // A text value is excluded, so only a real list is read; anything else leaves groups empty,
    // and saving an empty list clears every group.
    if (given.canConvert<QVariantList>() && given.typeId() != QMetaType::QString) {
        for (QVariant const& element : given.toList()) {
            QString const name = element.toString().trimmed();
            // Entries that are empty or lack a leading "@" are skipped silently: ["@A", "x", "@B"]
            // keeps @A and @B.
            if (name.isEmpty() || !name.startsWith('@'))
                continue;
            if (!Varicode::isGroupAllowed(name)) {
                // The first unacceptable name ends the request with an ERROR field in the usual
                // reply type, and nothing is saved.
                reply(request, "STATION.SET_GROUPS", QString{},
                      {{"ERROR", QString{"Group not allowed: %1"}.arg(name)}});
                return true;
            }
            if (!Varicode::isCompoundCallsign(name)) {
                reply(request, "STATION.SET_GROUPS", QString{},
                      {{"ERROR", QString{"Invalid group name: %1"}.arg(name)}});
                return true;
            }
            groups.append(name);
        }
    }
    configuration_.setMyGroups(groups);
    if (refusedUnsaved(request))
        return true;
    reply(request, "STATION.SET_GROUPS", QString{},
          {{"GROUPS", configuration_.my_groups().values()}});
    return true;
}

bool ApiRequestDispatcher::setAvoidAllcall(Message const& request)
{
    configuration_.set_avoid_allcall(flag(request));
    if (refusedUnsaved(request))
        return true;
    reply(request, "STATION.SET_AVOID_ALLCALL", QString{},
          {{"AVOID_ALLCALL", configuration_.stored().avoid_allcall()}});
    return true;
}

bool ApiRequestDispatcher::getCallActivity(Message const& request)
{
    QDateTime const now = driftedCurrentDateTimeUtc();
    int const aging = configuration_.stored().callsign_aging();
    Message::Params calls;
    for (CallDetail const& call : records_.calls) {
        // A callsign_aging of 0 keeps every call. With 10, a call heard 600 s ago gives 600 / 60 =
        // 10 and is left out, while one heard 599 s ago gives 9 and stays.
        if (aging != 0 && call.utcTimestamp.secsTo(now) / 60 >= aging)
            continue;
        // Calls are keyed by callsign, so the reply is a map, not a list.
        calls.insert(call.call, QVariantMap{{"SNR", call.snr},
                                            {"GRID", call.grid},
                                            {"UTC", call.utcTimestamp.toMSecsSinceEpoch()}});
    }
    reply(request, "RX.CALL_ACTIVITY", QString{}, calls);
    return true;
}

bool ApiRequestDispatcher::getCallSelected(Message const& request)
{
    reply(request, "RX.CALL_SELECTED", window_.selectedCallsign());
    return true;
}

bool ApiRequestDispatcher::getBandActivity(Message const& request)
{
    Message::Params offsets;
    auto const& activity = records_.activity.bandActivity;
    for (auto it = activity.cbegin(); it != activity.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        // Each offset with activity reports only its last entry; offsets with an empty list are
        // left out.
        ActivityDetail const& newest = it.value().last();
        // FREQ is the sum again: dial 14078000 and offset 1200 give 14079200.
        offsets.insert(QString::number(it.key()),
                       QVariantMap{{"FREQ", newest.dial + newest.offset},
                                   {"DIAL", newest.dial},
                                   {"OFFSET", newest.offset},
                                   {"TEXT", newest.text},
                                   {"SNR", newest.snr},
                                   {"UTC", newest.utcTimestamp.toMSecsSinceEpoch()}});
    }
    reply(request, "RX.BAND_ACTIVITY", QString{}, offsets);
    return true;
}

bool ApiRequestDispatcher::getRxText(Message const& request)
{
    reply(request, "RX.TEXT", lastCharacters(window_.receivedText()));
    return true;
}

bool ApiRequestDispatcher::getFreeOffsets(Message const& request)
{
    // SPEED defaults to the current submode, LOW to 500 and HIGH to 2500.
    int const speed = intParam(request, "SPEED", int(station_.submode()));
    int const low = intParam(request, "LOW", 500);
    int const high = intParam(request, "HIGH", 2500);
    // The speed is checked before bandwidth(), which would throw for an unknown one.
    if (!Varicode::isSubmode(speed)) {
        error(request, QString{"Unknown speed: %1"}.arg(speed));
        return true;
    }
    int const bandwidth = VELOX::Submode::bandwidth(speed);
    QVariantList free;
    try {
        // findFreeOffsets() is handed the bandwidth lookup itself, and any VELOX::Submode::error
        // it raises becomes an API.ERROR. A free range from 800 to 1200 is reported with WIDTH
        // 400.
        for (FreeRange const& range :
             findFreeOffsets(records_.activity.bandActivity, driftedCurrentDateTimeUtc(), bandwidth,
                             low, high, &VELOX::Submode::bandwidth))
            free.append(QVariantMap{
                {"LOW", range.low}, {"HIGH", range.high}, {"WIDTH", range.high - range.low}});
    } catch (VELOX::Submode::error const& e) {
        error(request, QString::fromStdString(e.what()));
        return true;
    }
    reply(
        request, "RX.FREE_OFFSETS", QString{},
        {{"FREE", free}, {"SPEED", speed}, {"BANDWIDTH", bandwidth}, {"LOW", low}, {"HIGH", high}});
    return true;
}

bool ApiRequestDispatcher::getFilter(Message const& request)
{
    reply(request, "RX.FILTER", QString{},
          {{"CENTER", window_.filterCenter()},
           {"WIDTH", window_.filterWidth()},
           {"ENABLED", window_.filterEnabled()}});
    return true;
}

bool ApiRequestDispatcher::setFilter(Message const& request)
{
    // Both numbers are optional; the reply shows the filter as it stands afterwards.
    if (auto const center = presentInt(request, "CENTER"))
        window_.setFilterCenter(*center);
    if (auto const width = presentInt(request, "WIDTH"))
        window_.setFilterWidth(*width);
    return getFilter(request);
}

bool ApiRequestDispatcher::setFilterEnabled(Message const& request)
{
    window_.setFilterEnabled(flag(request));
    reply(request, "RX.SET_FILTER_ENABLED", QString{}, {{"ENABLED", window_.filterEnabled()}});
    return true;
}

bool ApiRequestDispatcher::getTxText(Message const& request)
{
    reply(request, "TX.TEXT", lastCharacters(window_.composeText()));
    return true;
}

bool ApiRequestDispatcher::setTxText(Message const& request)
{
    window_.setComposeText(request.value());
    // The reply echoes at most the last 1024 characters of the compose text.
    return getTxText(request);
}

bool ApiRequestDispatcher::sendMessage(Message const& request)
{
    // An empty text makes dispatch() report the request as unprocessed.
    if (request.value().isEmpty())
        return false;
    if (!window_.queueMessage(request.value()))
        error(request, "Transmit queue full");
    return true;
}

bool ApiRequestDispatcher::getQueueDepth(Message const& request)
{
    int depth = static_cast<int>(records_.queue.size());
    // The message on air counts when nothing waits: an empty queue while transmitting reports 1,
    // and two waiting messages report 2 either way.
    if (depth == 0 && station_.transmitting())
        depth = 1;
    reply(request, "TX.QUEUE_DEPTH", QString{}, {{"DEPTH", depth}});
    return true;
}

bool ApiRequestDispatcher::getSpeed(Message const& request)
{
    reply(request, "MODE.SPEED", QString{}, {{"SPEED", int(station_.submode())}});
    return true;
}

bool ApiRequestDispatcher::setSpeed(Message const& request)
{
    bool ok = false;
    // An absent SPEED falls back to the current submode, so the call sets the submode to itself.
    int const speed = request.params().value("SPEED", int(station_.submode())).toInt(&ok);
    if (ok)
        window_.setSubmode(speed);
    // The reply reads the submode back after setSubmode().
    reply(request, "MODE.SET_SPEED", QString{}, {{"SPEED", int(station_.submode())}});
    return true;
}

bool ApiRequestDispatcher::getInboxMessages(Message const& request)
{
    QString callsign = textParam(request, "CALLSIGN");
    // An empty CALLSIGN is passed to fetchForCall() as "%".
    if (callsign.isEmpty())
        callsign = "%";
    // A fresh Inbox is opened at the storage's path for each request; if it cannot open, the
    // requester gets its error text.
    Inbox inbox{records_.inbox.path()};
    if (!inbox.open()) {
        error(request, QString{"Inbox not available: %1"}.arg(inbox.error()));
        return true;
    }
    QVariantList messages;
    // Only each entry's second member is turned into a map and sent.
    for (Inbox::Entry const& entry : inbox.fetchForCall(callsign))
        messages.append(entry.second.toVariantMap());
    reply(request, "INBOX.MESSAGES", QString{}, {{"MESSAGES", messages}});
    return true;
}

bool ApiRequestDispatcher::storeInboxMessage(Message const& request)
{
    QString const callsign = textParam(request, "CALLSIGN");
    QString const text = textParam(request, "TEXT");
    // A missing CALLSIGN or TEXT returns true with no reply at all.
    if (callsign.isEmpty() || text.isEmpty())
        return true;
    CommandDetail command;
    // The stored message is sent from and relayed by this station's own callsign, with the current
    // submode.
    command.from = configuration_.stored().my_callsign();
    command.to = callsign;
    command.cmd = " MSG ";
    command.utc = driftedCurrentDateTimeUtc();
    command.text = text;
    command.submode = int(station_.submode());
    command.relayPath = configuration_.stored().my_callsign();
    QString failure;
    int const id = records_.inbox.addCommandToStorage("STORE", command, &failure);
    // A negative id means the store failed, and failure holds the reason.
    if (id < 0) {
        error(request, QString{"Message not stored: %1"}.arg(failure));
        return true;
    }
    reply(request, "INBOX.MESSAGE", QString{}, {{"ID", id}});
    return true;
}
