#pragma once

#include <QtGlobal>

// The transmit delay of the settings, in seconds, as the transmit loops take
// it: whole milliseconds, rounded, within 0 to TxLoop::MAX_TX_DELAY_MS. A delay
// outside that range is brought to the nearer bound with a logged warning, so a
// bad setting can never stop the program from starting; a delay that is no
// number counts as 0.
qint64 loopTxDelayMs(double seconds);
