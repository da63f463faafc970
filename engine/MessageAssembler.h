#pragma once

struct ReceivedActivity;

// Closes the open multi-frame messages: a message whose last data frame has
// arrived, or whose frames stopped more than 60 s ago, has its text joined,
// its checksum (for commands that carry one) verified, and goes to directed-
// command processing as one command; a failed checksum discards it. A buffer
// with no frame for more than 90 s is dropped unread. GUI thread.
class MessageAssembler
{
public:
    explicit MessageAssembler(ReceivedActivity& activity);

    void processBufferedActivity();

private:
    ReceivedActivity& activity_;
};
