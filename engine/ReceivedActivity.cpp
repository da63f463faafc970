/*
 * Helpers for the shared receive-side state: a hash for the frame duplicate cache, and lookups
 * that tie a frame to the message buffer or band activity at a nearby offset, so a frame decoded a
 * few Hz from an earlier one joins it.
 */
#include "engine/ReceivedActivity.h"

#include "base/Radio.h"
#include "modem/VeloxSubmode.h"

#include <optional>

size_t qHash(FrameKey const& key, size_t seed)
{
    quint64 const submode = quint64(qint64(key.submode));
    quint64 const text = qHash(key.frame, 0);
    // Mixes the submode into the hash of the frame text and then folds in the caller's seed, so
    // equal texts in different submodes usually hash differently.
    return size_t(submode ^ (text + 0x9e3779b9 + (submode << 6) + (submode >> 2))) ^ seed;
}

namespace {

// The lowest key of `map` within the submode's receive threshold of `offset`.
template <typename Map> std::optional<int> nearbyKey(Map const& map, int submode, int offset)
{
    int const threshold = VELOX::Submode::rxThreshold(submode);
    // lowerBound gives the first key at or above offset minus threshold; with a threshold of 10
    // and offset 1000, keys 995 and 1008 would give 995, and a lone 1012 gives none.
    auto const candidate = map.lowerBound(offset - threshold);
    if (candidate == map.end() || candidate.key() > offset + threshold)
        return std::nullopt;
    return candidate.key();
}

} // namespace

bool ReceivedActivity::hasExistingMessageBuffer(int submode, int offset, bool move,
                                                int* previousOffset)
{
    if (messageBuffer.contains(offset)) {
        if (previousOffset)
            *previousOffset = offset;
        return true;
    }
    auto const found = nearbyKey(messageBuffer, submode, offset);
    if (!found)
        return false;
    // take removes the buffer from its old key, so the message is held once, now at the new
    // offset.
    if (move)
        messageBuffer.insert(offset, messageBuffer.take(*found));
    if (previousOffset)
        *previousOffset = *found;
    return true;
}

void ReceivedActivity::followBandActivity(int submode, int offset)
{
    if (bandActivity.contains(offset))
        return;
    if (auto const found = nearbyKey(bandActivity, submode, offset))
        bandActivity.insert(offset, bandActivity.take(*found));
}

void ReceivedActivity::addBandActivity(ActivityDetail const& frame)
{
    auto& frames = bandActivity[frame.offset];
    frames.append(frame);
    while (frames.size() > maxFramesPerOffset)
        frames.removeFirst();
}

void ReceivedActivity::pruneFrameDupeCache(QDateTime const& utcNow)
{
    frameDupeCache.removeIf([&](auto const& entry) {
        return entry.value().secsTo(utcNow) > VELOX::Submode::period(entry.key().submode);
    });
}

bool ReceivedActivity::hasExistingMessageBufferToMe(QString const& myCallsign, int* offset) const
{
    auto const base = Radio::base_callsign(myCallsign);
    for (auto it = messageBuffer.cbegin(); it != messageBuffer.cend(); ++it) {
        auto const& cmd = it->cmd;
        // A valid utc marks a buffer whose directed frame has arrived; the ascending walk makes
        // the first match the lowest offset.
        if (cmd.utc.isValid() && (cmd.to == myCallsign || cmd.to == base)) {
            if (offset)
                *offset = it.key();
            return true;
        }
    }
    return false;
}
