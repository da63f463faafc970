/*
 * Small helpers that decide whether and how a heard station or a received command goes to the
 * reporting networks, using Radio and Varicode formatting and APRS callsign rules.
 */
#include "network/SpotReports.h"

#include "base/Radio.h"
#include "codec/Varicode.h"
#include "network/APRSISClient.h"

namespace SpotReports {

bool isBlacklisted(QSet<QString> const& blacklist, QString const& callsign)
{
    return blacklist.contains(callsign) || blacklist.contains(Radio::base_callsign(callsign));
}

QString aprsCallsign(QString const& callsign)
{
    return APRSISClient::replaceCallsignSuffixWithSSID(callsign, Radio::base_callsign(callsign));
}

QString aprsGridComment(Radio::Frequency dial, int offset, int snr, QString const& callsign)
{
    Radio::Frequency const frequency = dial + offset;
    QString comment = QStringLiteral("%1MHz %2dB")
                          .arg(Radio::frequency_MHz_string(frequency), Varicode::formatSNR(snr));
    if (callsign.contains('/'))
        comment = QStringLiteral("%1 %2").arg(callsign, comment);
    return comment;
}

bool dialSettled(qint64 nowSecs, qint64 lastDialChangeSecs, int periodSecs)
{
    // Uses integer arithmetic: a 15 s period needs more than 12 s since the change, and a 10 s
    // period more than 8.
    return nowSecs - lastDialChangeSecs > periodSecs * 4 / 5;
}

QString spotCommandText(QString const& cmd)
{
    // A command of nothing but blanks is returned as given rather than stripped.
    return cmd.trimmed().isEmpty() ? cmd : Varicode::lstrip(cmd);
}

} // namespace SpotReports
