#pragma once

#include "engine/CommandDetail.h"

#include <QDateTime>
#include <QString>

#include <functional>

// One directed command while it is being processed: the command (whose `from`
// becomes its relay path when the reply must travel back along one), what
// processing found out about its addressing, and the reply a handler built.
struct DirectedCommand
{
    CommandDetail d;
    QDateTime now;    // drift-corrected, one value for every command of a pass
    QString selected; // the callsign the operator has selected
    bool isAllCall = false;
    bool isGroup = false;
    bool toMe = false;

    QString reply;
    // Runs once the reply has gone out on the air (marks a stored message
    // delivered); empty unless a handler sets it.
    std::function<void()> delivered;
    // False when the handler ended the command without queuing any reply.
    bool dispatch = true;

    void endWithoutReply() { dispatch = false; }
};
