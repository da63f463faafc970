#pragma once

#include "engine/MessageBuffer.h"

#include <QMap>
#include <QString>

// Who a received text is for, as the activity views ask it. All comparisons
// are case-sensitive.

// Whether `text` names the own station: its base callsign occurs in the text
// and the callsigns parsed from the text include the base or the full callsign.
bool isMyCallIncluded(QString const& text, QString const& myCallsign);

// Whether a message to the own station (full or base callsign) is being
// assembled; the lowest such offset goes to `offset` (when given), which is
// left alone when there is none.
bool hasExistingMessageBufferToMe(QMap<int, MessageBuffer> const& buffers,
                                  QString const& myCallsign, int* offset);
