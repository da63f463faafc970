#pragma once

// The pill colours of the transmit editor: a background and a text colour for
// recipients (and relay paths), commands, groups and senders.

#include <QColor>

struct PillColorScheme
{
    QColor recipientBg;
    QColor recipientFg;
    QColor commandBg;
    QColor commandFg;
    QColor groupBg;
    QColor groupFg;
    QColor senderBg;
    QColor senderFg;
};
