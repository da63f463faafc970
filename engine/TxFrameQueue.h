#pragma once

#include "engine/ComposeMacros.h"
#include "engine/TxSequencer.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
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
// the frames handed out, so the two stay aligned.
//
// It is the transmit sequencer's frame source: over the compose box it is
// given, it hands the sequencer each frame, and echoes the frame in the
// received text as transmitted (textDisplayed). GUI thread only.
class TxFrameQueue : public QObject, public TxSequencer::FrameSource
{
    Q_OBJECT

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

    explicit TxFrameQueue(ApplicationContext const& context, QObject* parent = nullptr);
    ~TxFrameQueue() override;

    // The compose box the sequencer's frames come from, and what they are built
    // with as it stands at each frame.
    void setComposeBox(std::unique_ptr<ComposeBox> box, std::function<Inputs()> inputs);

    // A text of 6 or more characters that is one character repeated, with or
    // without blanks between, comes from a stuck key.
    static bool isKeyStuck(QString const& text);

    // Frames counted since the last reset or type-ahead rebuild: above 0 while
    // a message is queued for transmit.
    int txFrameCount() const override { return frameCount_; }
    int framesSent() const { return framesSent_; }
    QList<Frame> const& frames() const { return frames_; }
    // The decoded text of the frames handed out, joined.
    QString const& textSent() const { return textSent_; }
    // The sent text of the latest message; it outlives the reset at the end of
    // a message.
    QString const& lastTxMessage() const { return lastTxMessage_; }
    void clearLastTxMessage() { lastTxMessage_.clear(); }
    // The frame the next transmit period sends, and its bits.
    QString nextFrameText() const override { return nextFrameText_; }
    int nextFrameBits() const override { return nextFrameBits_; }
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
    // The same over the compose box set, echoing the frame at the station's
    // audio offset and the drift-corrected time; false (nothing echoed) when
    // the message has ended or no box is set.
    bool prepareNextMessageFrame() override;

    // Forgets the queued frames and what was sent of the current message.
    void resetMessageTransmitQueue();

signals:
    // A frame handed out, as the received text shows it (isTx always true).
    void textDisplayed(QString const& text, int offset, QDateTime const& utc, bool isTx,
                       bool newBlock, bool last);
    // A frame was asked for, whether or not one was left: the counts of the
    // frames left and sent may have changed.
    void framesChanged();

private:
    ApplicationContext const& context_;
    std::unique_ptr<ComposeBox> box_;
    std::function<Inputs()> inputs_;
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
