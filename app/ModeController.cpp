/*
 * Answers the Mode menu's questions from the station state and the stored configuration. options()
 * samples the switches into a plain Options value, which the caption methods then read alongside
 * configuration flags. Only a reference to the context is kept, so each answer reflects the state
 * at the time of the call.
 */
#include "app/ModeController.h"

#include "engine/ApplicationContext.h"
#include "engine/StationState.h"
#include "modem/VeloxSubmode.h"
#include "settings/Configuration.h"

ModeController::ModeController(ApplicationContext const& context) : context_{context} {}

ModeController::Options ModeController::options(bool messageOpen) const
{
    using Switch = StationState::Switch;
    auto const& station = context_.station();
    Options options;
    options.multiDecode = station.isOn(Switch::MultiDecode);
    options.autoreply = station.isOn(Switch::AutoReply);
    options.heartbeat = station.heartbeatNetworking();
    options.heartbeatAcks = station.isOn(Switch::HeartbeatAcks);
    options.messageOpen = messageOpen;
    options.callsignSelected = !station.selectedCallsign().isEmpty();
    return options;
}

int ModeController::filterMinimumBandwidth(int submode)
{
    // For example, a bandwidth of 50 Hz with a threshold of 10 Hz gives 70 Hz.
    return VELOX::Submode::bandwidth(submode) + 2 * VELOX::Submode::rxThreshold(submode);
}

bool ModeController::heartbeatRepliesWanted(Options const& options) const
{
    return options.autoreply && options.heartbeatAcks && !options.messageOpen &&
           !(context_.configuration().stored().heartbeat_qso_pause() && options.callsignSelected);
}

QString ModeController::modeButtonCaption(int submode, Options const& options) const
{
    // For example, multi-decode, autoreply with confirmation and heartbeats with replies wanted
    // give the name followed by "+MULTI+AUTO+CONF+HB+ACK".
    QString caption = VELOX::Submode::name(submode);
    if (options.multiDecode)
        caption += "+MULTI";
    if (options.autoreply)
        caption +=
            context_.configuration().stored().autoreply_confirmation() ? "+AUTO+CONF" : "+AUTO";
    if (options.heartbeat)
        caption += heartbeatRepliesWanted(options) ? "+HB+ACK" : "+HB";
    return caption;
}

QString ModeController::autoreplyActionCaption(QString const& caption) const
{
    QString result = caption;
    // This check makes repeated calls harmless: "Autoreply" becomes "Autoreply with Confirmation"
    // once, however often this runs. Turning confirmation off then strips both markers again.
    bool const marked = caption.contains(" with Confirmation");
    if (context_.configuration().stored().autoreply_confirmation()) {
        if (!marked)
            result.replace("Autoreply", "Autoreply with Confirmation")
                .replace("&AUTO", "&AUTO+CONF");
    } else if (marked) {
        result.remove(" with Confirmation").remove("+CONF");
    }
    return result;
}
