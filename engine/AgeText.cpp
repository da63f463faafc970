/*
 * Turns the time elapsed on the drift-corrected clock into a short age text, using the largest
 * whole unit that fits.
 */
#include "engine/AgeText.h"

#include "base/DriftingDateTime.h"

QString formatAge(QDateTime const& time)
{
    qint64 const seconds = time.secsTo(driftedCurrentDateTimeUtc());
    if (seconds >= 86400)
        return QString{"%1d"}.arg(seconds / 86400);
    if (seconds >= 3600)
        return QString{"%1h"}.arg(seconds / 3600);
    if (seconds >= 60)
        return QString{"%1m"}.arg(seconds / 60);
    // Seconds are floored to a step of 15, so 44 s gives "30s".
    if (seconds >= 15)
        return QString{"%1s"}.arg(seconds - seconds % 15);
    return QStringLiteral("now");
}
