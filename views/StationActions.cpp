/*
 * Helpers for the activity tables' menus that use no widgets. Each maps a plain input to an
 * offset, an entry text, a drift correction or a classification of typed text. User-facing strings
 * are translated in the StationActions context.
 */
#include "views/StationActions.h"

#include "codec/Varicode.h"

#include <QCoreApplication>

namespace StationActions {

std::optional<int> jumpOffset(int freq)
{
    // Zero and negative offsets give no entry; e.g. 1500 gives 1500, 0 gives none.
    if (freq <= 0)
        return std::nullopt;
    return freq;
}

QString speedEntryText(QString const& submodeName)
{
    // These two names keep their spelling and gain "wpm". Other names keep their first letter and
    // lower-case the rest; e.g. "NORMAL" gives "Jump to Normal speed".
    if (submodeName == QStringLiteral("VELOX 40") || submodeName == QStringLiteral("VELOX 60"))
        return QCoreApplication::translate("StationActions", "Jump to %1 wpm speed")
            .arg(submodeName);
    return QCoreApplication::translate("StationActions", "Jump to %1%2 speed")
        .arg(submodeName.left(1), submodeName.mid(1).toLower());
}

int driftCorrectionMs(float tdrift)
{
    // For example, 0.0127 s gives -12 ms, and -0.5 s gives 500 ms.
    return -int(tdrift * 1000);
}

Addition classifyAddition(std::optional<QString> const& input)
{
    Addition addition;
    if (!input)
        return addition;
    addition.callsign = input->toUpper().trimmed();
    auto const& call = addition.callsign;
    if (call.isEmpty())
        return addition;
    // "@ALLCALL" is tested before the general group rule. Other names starting with "@" must pass
    // Varicode::isCompoundCallsign, and anything else must pass Varicode::isValidCallsign.
    if (call == QStringLiteral("@ALLCALL")) {
        addition.kind = Addition::ShowAllCall;
    } else if (call.startsWith('@')) {
        if (Varicode::isCompoundCallsign(call)) {
            addition.kind = Addition::JoinGroup;
        } else {
            addition.kind = Addition::Invalid;
            addition.error =
                QCoreApplication::translate("StationActions", "%1 is not a valid group").arg(call);
        }
    } else if (Varicode::isValidCallsign(call, nullptr)) {
        addition.kind = Addition::AddStation;
    } else {
        addition.kind = Addition::Invalid;
        addition.error =
            QCoreApplication::translate("StationActions", "%1 is not a valid callsign or group")
                .arg(call);
    }
    return addition;
}

} // namespace StationActions
