#pragma once

class CommandHost;
struct DirectedCommand;
struct ReceivedActivity;

// The relay command ">": a text that starts with the next station's callsign
// is passed on to it with "*DE*" and the sender appended; a text that has
// arrived is acknowledged back along its path, and one that carries an
// automatic-reply command is put back at the front of the command queue as
// that command, to be answered along the path.
class RelayHandler
{
public:
    RelayHandler(CommandHost& host, ReceivedActivity& activity);

    void relay(DirectedCommand& c);

private:
    CommandHost& host_;
    ReceivedActivity& activity_;
};
