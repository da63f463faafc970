/*
 * Keeps band snapshots in a map keyed by band name; find returns a copy and leaves the entry
 * stored.
 */
#include "views/BandActivityCache.h"

#include <utility>

void BandActivityCache::save(QString const& band, Snapshot snapshot)
{
    snapshots_.insert(band, std::move(snapshot));
}

std::optional<BandActivityCache::Snapshot> BandActivityCache::find(QString const& band) const
{
    auto const found = snapshots_.constFind(band);
    if (found == snapshots_.cend())
        return std::nullopt;
    return *found;
}
