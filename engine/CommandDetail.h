#pragma once

#include "engine/CallDetail.h"

#include <QDateTime>
#include <QString>

// One received directed command, CQ or heartbeat, queued for directed-command
// processing. An invalid `utc` marks a message buffer whose directed frame has
// not arrived yet.
struct CommandDetail
{
    bool isCompound = false;   // a callsign was completed from a compound frame
    bool isBuffered = false;   // assembled from a multi-frame message
    QString from;              // "<....>" while only a callsign hash is known
    QString to;                // a callsign, "@ALLCALL", "@HB" or a group; "<....>" as for from
    QString cmd;               // with its leading blank: " CQ", " HEARTBEAT", " SNR?"
    Radio::Frequency dial = 0; // Hz
    int offset = 0;
    QDateTime utc; // drift-corrected time of the intake
    int snr = 0;
    int bits = 0;
    QString grid;  // CQs and heartbeats only
    QString text;  // a CQ's text, or the joined text of a multi-frame message
    QString extra; // the directed parts after the command, joined by blanks
    float tdrift = 0.f;
    int submode = 0;
    QString relayPath; // callsigns joined by ">", filled by command processing
};

// The station a command was heard from, as the call activity keeps it.
inline CallDetail stationHeardIn(CommandDetail const& d)
{
    CallDetail record;
    record.call = d.from;
    record.grid = d.grid;
    record.dial = d.dial;
    record.freq = d.offset;
    record.snr = d.snr;
    record.bits = d.bits;
    record.utcTimestamp = d.utc;
    record.tdrift = d.tdrift;
    record.submode = d.submode;
    return record;
}
