#pragma once

#include <QDateTime>
#include <QString>

// One received directed command, CQ or heartbeat, queued for directed-command
// processing. An invalid `utc` marks a message buffer whose directed frame has
// not arrived yet.
struct CommandDetail
{
    bool isCompound = false; // a callsign was completed from a compound frame
    bool isBuffered = false; // assembled from a multi-frame message
    QString from; // "<....>" while only a callsign hash is known
    QString to;   // a callsign, "@ALLCALL", "@HB" or a group; "<....>" as for from
    QString cmd;  // with its leading blank: " CQ", " HEARTBEAT", " SNR?"
    int dial = 0;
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
