#pragma once

#include "base/Radio.h"

#include <QSet>
#include <QString>

// The rules the main window applies before it hands a heard station or a
// received command to the reporting networks.
namespace SpotReports {

// The blacklist holds the callsign itself or its base callsign (exact comparison).
bool isBlacklisted(QSet<QString> const& blacklist, QString const& callsign);

// A callsign as APRS writes it: a numeric "/" part becomes the SSID of the base
// callsign ("K1ABC/7" -> "K1ABC-7"), any other compound callsign its base.
QString aprsCallsign(QString const& callsign);

// The comment of an APRS position report for a heard grid: "14.079500MHz -05dB",
// led by the full callsign when it is a compound one.
QString aprsGridComment(Radio::Frequency dial, int offset, int snr, QString const& callsign);

// Whether heard stations may be spotted: most of a period (four fifths, in
// whole seconds) has passed since the dial last changed, so nothing heard
// before a change of band is reported on the new one.
bool dialSettled(qint64 nowSecs, qint64 lastDialChangeSecs, int periodSecs);

// A command as the spotting service takes it: without its leading blank.
QString spotCommandText(QString const& cmd);

} // namespace SpotReports
