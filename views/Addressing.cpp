/*
 * Decides whether a received text names the own station, by base callsign or full callsign.
 */
#include "views/Addressing.h"

#include "base/Radio.h"
#include "codec/Varicode.h"

bool isMyCallIncluded(QString const& text, QString const& myCallsign)
{
    auto const base = Radio::base_callsign(myCallsign);
    // A cheap substring test runs before parsing, and an empty base never matches.
    if (base.isEmpty() || !text.contains(base))
        return false;
    auto const callsigns = Varicode::parseCallsigns(text);
    return callsigns.contains(base) || callsigns.contains(myCallsign);
}
