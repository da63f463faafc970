#pragma once

#include <QString>

class ApplicationContext;
class Configuration;

// The per-station heartbeat rate limit: while the setting "HBRateLimit" is on, a
// station whose heartbeats come at most 3299 whole seconds apart goes onto the
// heartbeat blacklist of the settings (which outlives the program), so that its
// heartbeats are no longer acknowledged. The time that opened each station's
// window lives in the heartbeat-seen store at `storePath`.
class HeartbeatRateLimit
{
public:
    HeartbeatRateLimit(ApplicationContext const& context, QString storePath);

    // Judges a heartbeat heard from `callsign` now (drift-corrected clock). The
    // caller looks the blacklist up afterwards. A store that does not open
    // leaves the heartbeat unjudged. A stored time later than now (the clock
    // was corrected backwards since) is no evidence against the station: this
    // heartbeat opens a new window.
    void process(QString const& callsign);

private:
    Configuration& configuration_;
    QString storePath_;
};
