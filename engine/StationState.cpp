/*
 * Keeps the station's run state: each setter stores a value and emits its signal only when the
 * value changed, and a few rules combine that state with the settings. The dial is a DialControl
 * driven through the private Rig, which forwards its rig requests to the Configuration; retune,
 * setXit and followRig pass it the current transmitting and monitoring flags. Selecting a callsign
 * works on the switches, pausing heartbeat repetition and later resuming it.
 */
#include "engine/StationState.h"

#include "base/DriftingDateTime.h"
#include "modem/VeloxSubmode.h"
#include "settings/Bands.h"
#include "settings/Configuration.h"

#include <algorithm>
#include <utility>

// The rig as the dial control reaches it: through the settings.
class StationState::Rig : public DialControl::Rig
{
public:
    explicit Rig(Configuration& configuration) : configuration_{configuration} {}
    bool splitMode() const override { return configuration_.split_mode(); }
    bool txQsyAllowed() const override { return configuration_.stored().tx_qsy_allowed(); }
    bool bringOnline() override { return configuration_.transceiver_online(); }
    bool isOnline() const override { return configuration_.is_transceiver_online(); }
    void tune(Radio::Frequency dial) override { configuration_.transceiver_frequency(dial); }
    void tuneTx(Radio::Frequency dial) override { configuration_.transceiver_tx_frequency(dial); }

private:
    Configuration& configuration_;
};

StationState::StationState(Configuration& configuration, QObject* parent)
    : QObject{parent},
      configuration_{configuration}, rig_{std::make_unique<Rig>(configuration)}, dial_{*rig_}
{
}

StationState::~StationState() = default;

void StationState::setSendingQuery(std::function<bool()> sending)
{
    // Until a query is installed, sending_ is empty and audioOffsetMayMove() counts the station as
    // not sending.
    sending_ = std::move(sending);
}

bool StationState::udpEndpointShared(QString const& norvikHost, quint16 norvikPort,
                                     QString const& apiHost, quint16 apiPort)
{
    return norvikPort == apiPort && norvikHost == apiHost;
}

bool StationState::norvikSharesUdpEndpoint() const
{
    return configuration_.stored().norvik_protocol_enabled() &&
           udpEndpointShared(configuration_.stored().norvik_server_name(),
                             configuration_.stored().norvik_server_port(),
                             configuration_.stored().udp_server_name(),
                             configuration_.stored().udp_server_port());
}

QString StationState::callsign() const
{
    return configuration_.stored().my_callsign().trimmed();
}

bool StationState::callsignSet() const
{
    // Both values are trimmed, so a callsign or grid made only of blanks counts as unset.
    return !callsign().isEmpty() && !configuration_.my_grid().trimmed().isEmpty();
}

bool StationState::audioOffsetMayMove() const
{
    bool const sending = sending_ && sending_();
    return !sending || configuration_.stored().tx_qsy_allowed();
}

bool StationState::moveAudioOffset(int hz)
{
    if (!audioOffsetMayMove())
        return false;
    setAudioOffset(hz);
    return true;
}

void StationState::setAudioOffset(int hz)
{
    // Clamped before the comparison: asking for -5 while at 0 changes nothing and emits nothing.
    hz = std::max(hz, 0);
    if (hz == audioOffset_)
        return;
    audioOffset_ = hz;
    emit audioOffsetChanged(hz);
}

void StationState::setMonitoring(bool on)
{
    if (monitoring_ == on)
        return;
    monitoring_ = on;
    emit monitoringChanged(on);
}

bool StationState::setSubmode(int number)
{
    if (!Varicode::isSubmode(number))
        return false;
    auto const submode = Varicode::SubmodeType(number);
    // A valid number naming the current submode returns true without a signal.
    if (submode != submode_) {
        submode_ = submode;
        emit submodeChanged(submode);
    }
    return true;
}

int StationState::period() const
{
    return VELOX::Submode::period(submode_);
}

bool StationState::heartbeatsPossible() const
{
    return submode_ == Varicode::Normal || submode_ == Varicode::Fast || submode_ == Varicode::Slow;
}

bool StationState::heartbeatNetworking() const
{
    return heartbeatsPossible() && isOn(Switch::Heartbeat);
}

void StationState::setOn(Switch which, bool on)
{
    auto& current = switches_[std::size_t(which)];
    if (current == on)
        return;
    current = on;
    emit switchChanged(which, on);
}

void StationState::setTuning(bool on)
{
    if (tuning_ == on)
        return;
    tuning_ = on;
    emit tuningChanged(on);
}

void StationState::setTransmitting(bool on)
{
    if (transmitting_ == on)
        return;
    transmitting_ = on;
    emit transmittingChanged(on);
}

bool StationState::retune(Radio::Frequency dial)
{
    // The dial's rule sees whether the station is keyed and monitoring at the moment of the call.
    return dial_.setRig(dial, {transmitting_, monitoring_});
}

DialControl::XitChange StationState::setXit(int offset)
{
    return dial_.setXit(offset, {transmitting_, monitoring_});
}

DialControl::ReportOutcome StationState::followRig(Transceiver::TransceiverState const& report)
{
    auto const outcome = dial_.follow(report);
    // Recorded in whole drift-corrected seconds since the epoch.
    if (outcome.dialChangeToRecord)
        dialChangedAt_ = driftedCurrentMSecsSinceEpoch() / 1000;
    return outcome;
}

void StationState::keepMonitoredDial(Radio::Frequency receiveDial)
{
    // A zero dial, or one reported while not monitoring, leaves the kept dial as it was.
    if (receiveDial != 0 && monitoring_)
        monitoredDial_ = receiveDial;
}

void StationState::updateBand()
{
    // Before the rig is heard from, the band stays empty and no bandChanged is sent.
    if (!rigHeard_)
        return;
    auto band = configuration_.bands()->find(dialFrequency());
    if (band == band_)
        return;
    auto const previous = std::exchange(band_, std::move(band));
    emit bandChanged(band_, previous);
}

int StationState::countIdleMinute()
{
    // Pre-increment: the first idle minute returns 1.
    return ++idleMinutes_;
}

void StationState::operatorActive()
{
    idleMinutes_ = 0;
    setIdleTimedOut(false);
}

void StationState::setIdleTimedOut(bool on)
{
    if (idleTimedOut_ == on)
        return;
    idleTimedOut_ = on;
    emit idleTimedOutChanged(on);
}

void StationState::setOutputLevel(int level)
{
    if (outputLevel_ == level)
        return;
    outputLevel_ = level;
    emit outputLevelChanged(level);
}

std::optional<int> StationState::bandLevel(LevelMemory memory, QString const& band) const
{
    auto const& levels = bandLevels(memory);
    auto const level = levels.constFind(band);
    // A band never remembered gives nullopt, which keeps it apart from a stored level of 0.
    if (level == levels.cend())
        return std::nullopt;
    return level->toInt();
}

void StationState::rememberBandLevel(LevelMemory memory, QString const& band, int level)
{
    // operator[] adds the band when it is new and overwrites its level when it is not.
    bandLevels_[std::size_t(memory)][band] = level;
}

QVariantHash const& StationState::bandLevels(LevelMemory memory) const
{
    return bandLevels_[std::size_t(memory)];
}

void StationState::setBandLevels(LevelMemory memory, QVariantHash levels)
{
    bandLevels_[std::size_t(memory)] = std::move(levels);
}

void StationState::selectCallsign(QString const& callsign)
{
    // Reselecting the current callsign changes nothing and emits nothing.
    if (callsign == selectedCallsign_)
        return;
    // The switches change while the previous selection still stands: what
    // they set off reads it.
    if (!callsign.isEmpty()) {
        // Only the first selection is timed; later selections keep the earlier time until
        // forgetSelectionTime().
        if (!firstSelected_.contains(callsign))
            firstSelected_.insert(callsign, driftedCurrentDateTimeUtc());
        if (configuration_.stored().heartbeat_qso_pause()) {
            // The flag is set only when this selection turned the heartbeat timer off, so a timer
            // the operator had off stays off when the selection is cleared; the CQ timer is turned
            // off either way and is never turned back on here.
            if (isOn(Switch::HeartbeatTimer)) {
                heartbeatPausedBySelection_ = true;
                setOn(Switch::HeartbeatTimer, false);
            }
            setOn(Switch::CqTimer, false);
        }
    } else if (heartbeatPausedBySelection_) {
        // Changing straight from one callsign to another keeps the pause; only clearing the
        // selection resumes it.
        setOn(Switch::HeartbeatTimer, true);
        heartbeatPausedBySelection_ = false;
    }
    selectedCallsign_ = callsign;
    emit selectedCallsignChanged(callsign);
}

QDateTime StationState::firstSelected(QString const& callsign) const
{
    // An absent callsign yields a default-constructed, invalid QDateTime.
    return firstSelected_.value(callsign);
}

void StationState::forgetSelectionTime()
{
    // Only the current selection's time is dropped; with none selected the empty key is removed,
    // and it is never stored, since only non-empty callsigns are timed.
    firstSelected_.remove(selectedCallsign_);
}
