/*
 * Builds the table of macro values from the configuration, the program version, the idle time and
 * the selected station's record, and substitutes them into texts. The station templates are
 * expanded once inside the table so that texts using them need only one pass.
 */
#include "engine/ComposeMacros.h"

#include "codec/Varicode.h"
#include "engine/CallDetail.h"
#include "settings/Configuration.h"

#include <QRegularExpression>

#include <cmath>

namespace ComposeMacros {

QString idleText(int minutes)
{
    // Negative minutes show as 0M. Integer division truncates: 59 gives 59M, 60 gives 1H, 1439
    // gives 23H and 1440 gives 1D.
    if (minutes < 60)
        return QStringLiteral("%1M").arg(std::max(minutes, 0));
    if (minutes < 24 * 60)
        return QStringLiteral("%1H").arg(minutes / 60);
    return QStringLiteral("%1D").arg(minutes / (24 * 60));
}

Values buildMacroValues(Configuration const& configuration, QString const& programVersion,
                        int idleMinutes, CallDetail const* selected)
{
    auto const grid = configuration.my_grid();
    Values values{
        {"<MYCALL>", configuration.stored().my_callsign()},
        {"<MYGRID4>", grid.left(4)},
        {"<MYGRID12>", grid.left(12)},
        {"<MYINFO>", configuration.my_info()},
        {"<MYHB>", configuration.hb_message()},
        {"<MYCQ>", configuration.cq_message()},
        {"<MYREPLY>", configuration.reply_message()},
        {"<MYSTATUS>", configuration.my_status()},
        {"<MYVERSION>", QStringLiteral("SKYLOOM ") + programVersion},
        {"<MYIDLE>", idleText(idleMinutes)},
    };
    if (selected) {
        values["<CALL>"] = selected->call;
        // Drift in seconds becomes whole milliseconds truncated toward zero: 0.0427 gives "42 ms"
        // and -0.0159 gives "-15 ms".
        values["<TDELTA>"] =
            QStringLiteral("%1 ms").arg(static_cast<int>(std::trunc(selected->tdrift * 1000.0)));
        if (selected->snr >= -30)
            values["<SNR>"] = Varicode::formatReportSNR(selected->snr);
    }
    // This pass runs without pruning, so tokens it cannot resolve survive for a later
    // replaceMacros call, which may know them or prune them.
    for (auto const* key : {"<MYINFO>", "<MYSTATUS>", "<MYCQ>", "<MYHB>", "<MYREPLY>"})
        values[key] = replaceMacros(values[key], values, false);
    return values;
}

QString replaceMacros(QString text, Values const& values, bool prune)
{
    // Keys are replaced in QMap's ascending key order. A substituted value that contains a key
    // sorting later is therefore expanded again.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text.replace(it.key(), it.value().toUpper());
    if (prune) {
        // The expression is static, so it is compiled once and shared by every call.
        static QRegularExpression const leftover{QStringLiteral("[<](?:[^>]+)[>]")};
        text.remove(leftover);
    }
    return text;
}

} // namespace ComposeMacros
