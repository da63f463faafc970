/*
 * Rate-limits heartbeats per callsign when the stored setting is on, keeping the time of each
 * accepted heartbeat in an HBBlockingDB opened for this one call and closed by its destructor. A
 * heartbeat arriving within the window adds the callsign to the heartbeat blacklist and deletes
 * its stored time; any other heartbeat stores the current drift-corrected time.
 */
#include "engine/HeartbeatRateLimit.h"

#include "base/DriftingDateTime.h"
#include "engine/ApplicationContext.h"
#include "engine/EngineLogging.h"
#include "engine/HBBlockingDB.h"
#include "settings/Configuration.h"

#include <QLoggingCategory>

#include <utility>

namespace {

// Heartbeats at most this many whole seconds apart are too frequent.
constexpr qint64 window_seconds = 3299;

} // namespace

HeartbeatRateLimit::HeartbeatRateLimit(ApplicationContext const& context, QString storePath)
    : configuration_(context.configuration()), storePath_(std::move(storePath))
{
}

void HeartbeatRateLimit::process(QString const& callsign)
{
    if (!configuration_.stored().hb_rate_limit())
        return;
    HBBlockingDB store(storePath_);
    if (!store.open()) {
        qCDebug(mainwindow_velox) << "HBBlockingDB failed to open:" << store.error();
        return;
    }
    QDateTime const now = driftedCurrentDateTimeUtc();
    QDateTime const last = store.getTimestamp(callsign);
    // No stored time gives -1, and a stored time in the future gives a negative difference; both
    // fall outside the window and get overwritten.
    qint64 const ms = last.isValid() ? last.msecsTo(now) : -1;
    // Integer division truncates: 3299.9 s counts as 3299 and is blocked, while 3300 s is allowed.
    qint64 const seconds = ms / 1000;
    if (ms >= 0 && seconds <= window_seconds) {
        qCDebug(mainwindow_velox) << "HB rate-limit triggered for" << callsign << "- only"
                                  << seconds << "s since last HB";
        configuration_.addToHbBlacklist(callsign);
        // With the row gone, the next heartbeat, however soon, opens a fresh window instead of
        // being blocked again.
        store.deleteTimestamp(callsign);
    } else {
        store.upsertTimestamp(callsign, now);
    }
}
