/*
 * Each function checks its own conditions in turn and returns std::nullopt at the first one that
 * fails; otherwise it puts a fixed prefix before the selected callsign or the configured text,
 * with the macros replaced. snrText checks the callsign aging before it asks reportableSnr for the
 * value.
 */
#include "engine/MacroButtons.h"

#include "codec/Varicode.h"
#include "engine/CallDetail.h"
#include "settings/Configuration.h"

namespace MacroButtons {

std::optional<int> reportableSnr(CallDetail const& record)
{
    // An invalid timestamp marks a record that was never heard. The range check then turns away,
    // for example, an SNR of 61 or -61.
    if (!record.utcTimestamp.isValid() || record.snr < -60 || record.snr > 60)
        return std::nullopt;
    return record.snr;
}

std::optional<QString> replyText(QString const& selected, Configuration const& configuration,
                                 ComposeMacros::Values const& macros)
{
    if (selected.isEmpty())
        return std::nullopt;
    return QStringLiteral("%1 %2").arg(
        selected, ComposeMacros::replaceMacros(configuration.reply_message(), macros, true));
}

std::optional<QString> snrText(QString const& selected, CallDetail const* record,
                               Configuration const& configuration, QDateTime const& now)
{
    if (selected.isEmpty() || !record)
        return std::nullopt;
    int const aging = configuration.stored().callsign_aging();
    // Whole minutes, truncated: with an aging of 10, a station heard 599 s ago gives 9 and is
    // kept, while one heard 600 s ago gives 10 and is refused. A timestamp in the future gives a
    // negative age and passes.
    if (aging != 0 && record->utcTimestamp.secsTo(now) / 60 >= aging)
        return std::nullopt;
    // An invalid timestamp also passes the aging check above, so it is this call that refuses it.
    auto const snr = reportableSnr(*record);
    if (!snr)
        return std::nullopt;
    return QStringLiteral("%1 SNR %2").arg(selected, Varicode::formatReportSNR(*snr));
}

std::optional<QString> infoText(Configuration const& configuration,
                                ComposeMacros::Values const& macros)
{
    auto const info = configuration.my_info();
    if (info.isEmpty())
        return std::nullopt;
    return QStringLiteral("INFO %1").arg(ComposeMacros::replaceMacros(info, macros, true));
}

std::optional<QString> statusText(Configuration const& configuration,
                                  ComposeMacros::Values const& macros)
{
    auto const status = configuration.my_status();
    if (status.isEmpty())
        return std::nullopt;
    return QStringLiteral("STATUS %1").arg(ComposeMacros::replaceMacros(status, macros, true));
}

} // namespace MacroButtons
