#pragma once

#include "engine/ComposeMacros.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class ApplicationContext;
class ComposeBox;

// The frames of the message being sent and of what the operator types while it
// goes out (type-ahead). A message's frames are built from the compose text
// when its first frame is handed out; before every further frame the unsent
// part of the compose box, when it changed, is framed again: in the middle of a
// message it continues the message with data frames, after the last frame it
// starts a new message. The compose box then shows the decoded form of what is
// sent, and its sent part (charsSent) always covers exactly the decoded text of
// the frames handed out, so the two stay aligned. GUI thread only.
class TxFrameQueue
{
public:
    // Frame text (12 characters) and frame bits.
    using Frame = std::pair<QString, int>;
    enum FrameBits { First = 1, Last = 2, FastData = 4 };

    // What a frame is built with besides the text: the selected callsign, the
    // macro values and the submode, all as they stand now.
    struct Inputs
    {
        QString selectedCallsign;
        ComposeMacros::Values macros;
        int submode = 0;
    };

    // How a frame handed out is echoed in the received text as transmitted.
    struct Echo
    {
        QString text;
        bool isNewLine = false;
        bool isLast = false;
    };

    explicit TxFrameQueue(ApplicationContext const& context);

    // A text of 6 or more characters that is one character repeated, with or
    // without blanks between, comes from a stuck key.
    static bool isKeyStuck(QString const& text);

    // Frames counted since the last reset or type-ahead rebuild: above 0 while
    // a message is queued for transmit.
    int frameCount() const { return frameCount_; }
    int framesSent() const { return framesSent_; }
    QList<Frame> const& frames() const { return frames_; }
    // The decoded text of the frames handed out, joined.
    QString const& textSent() const { return textSent_; }
    // The sent text of the latest message; it outlives the reset at the end of
    // a message.
    QString const& lastTxMessage() const { return lastTxMessage_; }
    void clearLastTxMessage() { lastTxMessage_.clear(); }
    // The frame the next transmit period sends, and its bits.
    QString const& nextFrameText() const { return nextFrameText_; }
    int nextFrameBits() const { return nextFrameBits_; }
    void clearNextFrameText() { nextFrameText_.clear(); }

    // The frames of a text, with macros substituted (no pruning). With isData,
    // a text continuing a message whose frames went out is framed as data.
    // pDisableTypeahead, when given, tells whether the text is a directed
    // command whose frames carry a checksum over the whole message.
    QList<Frame> buildMessageFrames(QString const& text, bool isData, Inputs const& inputs,
                                    bool* pDisableTypeahead) const;
    // Appends the frames of a text to the queue; returns it as it will be
    // received.
    QString appendMessage(QString const& text, bool isData, Inputs const& inputs,
                          bool* pDisableTypeahead);
    // Removes and returns the first frame; an empty frame when none is left.
    Frame popMessageFrame();

    // Frames the changed unsent part of the compose box again, then hands out
    // the next frame (nextFrameText, nextFrameBits) and marks its text sent in
    // the box. None when no frame is left: the message has ended.
    std::optional<Echo> prepareNextMessageFrame(ComposeBox& box, Inputs const& inputs);

    // Forgets the queued frames and what was sent of the current message.
    void resetMessageTransmitQueue();

private:
    ApplicationContext const& context_;
    QList<Frame> frames_;
    int frameCount_ = 0;
    int framesSent_ = 0;
    QString textSent_;
    // The characters of textSent_ that the compose box holds: all but the line
    // feeds that separate messages started by type-ahead, which the box does
    // not keep.
    int boxCharsSent_ = 0;
    QString lastTxMessage_;
    QString nextFrameText_;
    int nextFrameBits_ = 0;
};
