#include "engine/StationState.h"

#include "settings/Configuration.h"

#include <algorithm>
#include <utility>

StationState::StationState(Configuration const& configuration, QObject* parent)
    : QObject{parent}, configuration_{configuration}
{
}

void StationState::setSendingQuery(std::function<bool()> sending)
{
    sending_ = std::move(sending);
}

bool StationState::audioOffsetMayMove() const
{
    bool const sending = sending_ && sending_();
    return !sending || configuration_.tx_qsy_allowed();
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
    hz = std::max(hz, 0);
    if (hz == audioOffset_)
        return;
    audioOffset_ = hz;
    emit audioOffsetChanged(hz);
}

void StationState::setOn(Switch which, bool on)
{
    auto& current = switches_[std::size_t(which)];
    if (current == on)
        return;
    current = on;
    emit switchChanged(which, on);
}
