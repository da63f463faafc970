#pragma once

#include <QString>

// Who a received text is for, as the activity views ask it. All comparisons
// are case-sensitive.

// Whether `text` names the own station: its base callsign occurs in the text
// and the callsigns parsed from the text include the base or the full callsign.
bool isMyCallIncluded(QString const& text, QString const& myCallsign);
