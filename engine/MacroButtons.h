#pragma once

// The texts that the reply, SNR, info and status buttons beside the compose
// box insert; none when the button has nothing to send.

#include "engine/ComposeMacros.h"

#include <QDateTime>
#include <QString>

#include <optional>

class Configuration;
struct CallDetail;

namespace MacroButtons {

// The SNR a report to a station may carry: one measured when it was heard, and
// within -60 to +60 dB. A station added by hand has never been heard and has
// none; neither has one whose stored SNR stands for a missing measurement.
std::optional<int> reportableSnr(CallDetail const& record);

// "<selected> <reply template>", the template's macros replaced and leftovers
// removed; none without a selected callsign.
std::optional<QString> replyText(QString const& selected, Configuration const& configuration,
                                 ComposeMacros::Values const& macros);

// "<selected> SNR <report>" for a selected station whose record (null when the
// call activity has none) holds a reportable SNR and was heard within the
// callsign aging (whole minutes; 0: no limit).
std::optional<QString> snrText(QString const& selected, CallDetail const* record,
                               Configuration const& configuration, QDateTime const& now);

// "INFO <station info>" and "STATUS <station status>", macros replaced and
// leftovers removed; none while the text is empty.
std::optional<QString> infoText(Configuration const& configuration,
                                ComposeMacros::Values const& macros);
std::optional<QString> statusText(Configuration const& configuration,
                                  ComposeMacros::Values const& macros);

} // namespace MacroButtons
