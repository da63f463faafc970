/*
 * Checks callsign text as it is typed against a letters-and-digits pattern, with '/' for compound
 * calls, and decides whether a callsign can be the station's own.
 */
#include "settings/CallsignValidator.h"

#include "codec/Varicode.h"

CallsignValidator::CallsignValidator(QObject* parent, bool allow_compound)
    : QValidator{parent}, re_{allow_compound ? QStringLiteral("^[A-Za-z0-9/]+$")
                                             : QStringLiteral("^[A-Za-z0-9]+$")}
{
}

QValidator::State CallsignValidator::validate(QString& input, int& pos) const
{
    auto const match = re_.match(input, 0, QRegularExpression::PartialPreferCompleteMatch);
    input = input.toUpper();
    // The pattern does not limit how many slashes appear, so more than two fail here even when it
    // matches.
    if (input.count('/') > 2)
        return Invalid;
    if (match.hasMatch())
        return Acceptable;
    if (input.isEmpty() || match.hasPartialMatch())
        return Intermediate;
    pos = input.size();
    return Invalid;
}

bool is_station_callsign(QString const& callsign)
{
    auto const call = callsign.trimmed().toUpper();
    return Varicode::isValidCallsign(call, nullptr) && !call.startsWith(u'@');
}
