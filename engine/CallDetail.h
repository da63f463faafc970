#pragma once

#include "base/Radio.h"

#include <QDateTime>
#include <QString>

// One station heard on the air, as the call activity keeps it (one record per
// callsign) and the message engine reads it.
struct CallDetail
{
    QString call;    // the callsign, the record's key
    QString through; // the relay it was heard through; empty when heard directly
    QString grid;
    Radio::Frequency dial = 0; // dial frequency, Hz
    int freq = 0;              // audio offset, Hz
    QDateTime cqTimestamp;
    QDateTime ackTimestamp;
    QDateTime utcTimestamp; // last heard
    int snr = 0;            // dB
    int bits = 0;           // frame-type bits of the last frame
    float tdrift = 0.f;     // time drift, seconds
    int submode = 0;
};
