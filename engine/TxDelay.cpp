/*
 * Converts the settings' transmit delay in seconds to the bounded whole milliseconds the transmit
 * loops take.
 */
#include "engine/TxDelay.h"

#include "modem/TxLoop.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(txdelay_velox, "txdelay.velox", QtWarningMsg)

qint64 loopTxDelayMs(double seconds)
{
    double const ms = std::isnan(seconds) ? 0. : std::round(seconds * 1000.);
    double const bounded = std::clamp(ms, 0., double(TxLoop::MAX_TX_DELAY_MS));
    // A NaN maps to 0 without a warning, since bounded then equals ms.
    if (bounded != ms)
        qCWarning(txdelay_velox) << "Transmit delay of" << seconds << "s is out of range; using"
                                 << bounded << "ms";
    return qint64(bounded);
}
