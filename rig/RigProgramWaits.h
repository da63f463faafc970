#pragma once

#include <QDeadlineTimer>

#include <algorithm>

// How long the back ends that reach their rig through another program over TCP
// wait for it, in milliseconds; the socket waits take -1 for no limit. Every
// wait blocks the transceiver thread. The defaults are what the rig programs
// need; tests shorten them so that a silent server is found out quickly.
struct RigProgramWaits
{
    // For the connection and for each written chunk to leave.
    int socket_ms{30000};
    // For each wait for a reply; Ham Radio Deluxe waits three times, Commander
    // four.
    int reply_ms{30000};
    // Commander: after connecting, and after each setting while the tuning
    // step is probed, so that the rig has taken the new frequency.
    int settle_ms{2000};
    // Ham Radio Deluxe: before each addressed command to a radio with at most
    // one VFO, and after pressing a receive button.
    int command_pause_ms{50};
    int button_pause_ms{250};
    // While the transmitter may be keyed (a PTT change being confirmed, or
    // transmitting) each exchange has to be answered within this, and a rig
    // has to follow a PTT command within it. A program silent past it is a rig
    // failure, and the release goes out at once: with a keying that failed
    // its confirmation, the whole takes at most two of these, well inside the
    // time the settings store gives a closing rig.
    int ptt_ms{2000};

    // When an exchange that starts now must be answered by: within the PTT
    // wait while the transmitter may be keyed, otherwise no deadline but the
    // waits for each reply.
    QDeadlineTimer reply_deadline(bool may_be_keyed) const
    {
        return may_be_keyed ? QDeadlineTimer{ptt_ms} : QDeadlineTimer{QDeadlineTimer::Forever};
    }

    // One wait for a reply: reply_ms, but no longer than what is left until
    // `deadline`.
    int reply_wait(QDeadlineTimer const& deadline) const
    {
        if (deadline.isForever())
            return reply_ms;
        auto const left = static_cast<int>(deadline.remainingTime());
        return reply_ms < 0 ? left : std::min(reply_ms, left);
    }
};
