#pragma once

#include "base/Radio.h"

#include <QDateTime>
#include <QString>

// One decoded frame as band activity: kept per audio offset and queued for the
// received-text display. The frame-type bits are Varicode::FrameBits (first,
// last, fast data).
struct ActivityDetail
{
    bool isLowConfidence = false;
    bool isCompound = false; // the frame carried a compound callsign
    bool isDirected = false; // a directed frame (three or more directed parts)
    bool isBuffered = false; // part of an open multi-frame message
    int bits = 0;
    Radio::Frequency dial = 0;  // Hz, of the decoder run that produced the frame
    int offset = 0;             // audio offset, Hz
    QString text;               // the frame's message text
    QDateTime utcTimestamp;     // drift-corrected time of the intake
    int snr = 0;                // dB
    bool shouldDisplay = false; // kept by the band-activity view
    float tdrift = 0.f;         // time drift, s
    int submode = 0;
};
