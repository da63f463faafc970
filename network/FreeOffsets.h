#pragma once

#include "engine/ActivityDetail.h"

#include <QDateTime>
#include <QList>
#include <QMap>

// The stretches of the passband [low, high] in which a transmission `bandwidth`
// Hz wide fits without overlapping a signal heard in the last 30 seconds.
// `bandwidthOf` gives a submode's bandwidth; it throws for a number that is
// not a submode, as VELOX::Submode::bandwidth does.
struct FreeRange
{
    int low = 0;
    int high = 0;
    friend bool operator==(FreeRange const&, FreeRange const&) = default;
};

QList<FreeRange> findFreeOffsets(QMap<int, QList<ActivityDetail>> const& bandActivity,
                                 QDateTime const& now, int bandwidth, int low, int high,
                                 int (*bandwidthOf)(int submode));
