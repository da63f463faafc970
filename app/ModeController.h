#pragma once

#include "base/SubmodeType.h"

#include <QString>

class ApplicationContext;

// The rules of the Mode menu: what depends on the submode (the waterfall's
// least filter width, the spectrum block size) and the captions that show the
// choice. The submode, the switches and whether heartbeats are possible are
// the station model's; the main window applies what this class answers.
class ModeController
{
public:
    // The Mode menu's options as they stand.
    struct Options
    {
        bool multiDecode = false;
        bool autoreply = false;
        bool heartbeat = false;     // heartbeat networking: its action enabled and checked
        bool heartbeatAcks = false; // heartbeat acknowledgements checked
        bool messageOpen = false;   // a multi-frame message is being received
        bool callsignSelected = false;
    };

    // Samples per detector block, the same for every submode.
    static constexpr unsigned spectrumBlockSize = 3096;

    explicit ModeController(ApplicationContext const& context);

    // The options as the station model holds them; heartbeat networking counts
    // only in a submode that carries heartbeats. `messageOpen` is the received
    // activity's.
    Options options(bool messageOpen) const;

    // The narrowest receive filter of the waterfall: the signal's bandwidth and
    // the receive threshold on either side, Hz.
    static int filterMinimumBandwidth(int submode);

    // Heartbeats are answered right now: automatic replies and acknowledgements
    // on, no multi-frame message open, and not paused by a selected callsign
    // while the settings pause heartbeat replies during a contact.
    bool heartbeatRepliesWanted(Options const& options) const;
    // The mode button's caption: the submode's name, then "+MULTI", "+AUTO" or
    // "+AUTO+CONF", and "+HB" or "+HB+ACK".
    QString modeButtonCaption(int submode, Options const& options) const;
    // The autoreply action's caption with " with Confirmation" and "+CONF"
    // added while confirmation is on, taken out while it is off.
    QString autoreplyActionCaption(QString const& caption) const;

private:
    ApplicationContext const& context_;
};
