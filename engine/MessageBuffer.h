#pragma once

#include "engine/ActivityDetail.h"
#include "engine/CallDetail.h"
#include "engine/CommandDetail.h"

#include <QList>

// A multi-frame directed message being assembled at one audio offset.
struct MessageBuffer
{
    CommandDetail cmd;          // the directed frame that opened it; default until it arrives
    QList<CallDetail> compound; // compound-callsign frames, in arrival order
    QList<ActivityDetail> msgs; // the data frames, in arrival order
};
