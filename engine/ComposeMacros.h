#pragma once

// The macros of composed texts: words in angle brackets that stand for the
// station's own data and for the station selected in the activity tables.
// Every text the program sends (the compose box, saved messages, the CQ,
// heartbeat and reply templates, station info and status, automatic replies)
// goes through these two functions; there is no other macro mechanism.
//
// Keys and values:
//   <MYCALL>     own callsign as stored
//   <MYGRID4>    own locator, cut to 4 characters
//   <MYGRID12>   own locator, cut to 12 characters
//   <MYINFO>, <MYSTATUS>, <MYCQ>, <MYHB>, <MYREPLY>
//                the station texts and templates, their own macros expanded
//                in that order (each sees the expanded values of those before
//                it and the raw values of those after it)
//   <MYVERSION>  "SKYLOOM " and the program version
//   <MYIDLE>     the operator's idle time: 0M, 1M..59M, 1H..23H, 1D...
//   <CALL>, <TDELTA>, <SNR>
//                the selected station, its time drift ("%1 ms") and its SNR;
//                only for a station the call activity holds a record of, and
//                <SNR> only when that SNR is -30 or more

#include <QMap>
#include <QString>

class Configuration;
struct CallDetail;

namespace ComposeMacros {

using Values = QMap<QString, QString>;

// The macro values as they stand now. `selected` is the record the call
// activity holds under the selected callsign, or null when no callsign is
// selected or it has no record.
Values buildMacroValues(Configuration const& configuration, QString const& programVersion,
                        int idleMinutes, CallDetail const* selected);

// Replaces every key of `values` (case-sensitive, in ascending key order, one
// after the other) by its value in upper case. With `prune`, every bracketed
// token left over ("<" one or more characters other than ">" and ">") is
// removed; "<>" and a lone "<" stay.
QString replaceMacros(QString text, Values const& values, bool prune);

// The idle time of whole minutes as <MYIDLE> shows it.
QString idleText(int minutes);

} // namespace ComposeMacros
