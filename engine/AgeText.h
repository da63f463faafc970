#pragma once

#include <QDateTime>
#include <QString>

// How long ago `time` was on the drift-corrected clock, as the station texts
// say it: "now" under 15 s, then whole seconds in steps of 15 ("45s"), whole
// minutes ("12m"), hours ("3h") and days ("2d").
QString formatAge(QDateTime const& time);
