/*
 * Queues the frames of the outgoing message and hands them to the transmit sequencer one at a
 * time, framing the unsent part again whenever the compose box was edited. prepareNextMessageFrame
 * pops a frame, adjusts its First and Last bits, appends its decoded text to textSent_ and moves
 * the box's sent mark, so the sent part tracks exactly what went out. The bits of the frame last
 * handed out decide whether typed text continues the message as data or starts a new one.
 * resetMessageTransmitQueue clears the per-message counts between messages.
 */
#include "engine/TxFrameQueue.h"

#include "base/DriftingDateTime.h"
#include "codec/DecodedText.h"
#include "codec/Varicode.h"
#include "engine/ApplicationContext.h"
#include "engine/ComposeBox.h"
#include "engine/EngineLogging.h"
#include "engine/StationState.h"
#include "settings/Configuration.h"

#include <QLoggingCategory>

TxFrameQueue::TxFrameQueue(ApplicationContext const& context, QObject* parent)
    : QObject{parent}, context_{context}
{
}

TxFrameQueue::~TxFrameQueue() = default;

void TxFrameQueue::setComposeBox(std::unique_ptr<ComposeBox> box, std::function<Inputs()> inputs)
{
    box_ = std::move(box);
    inputs_ = std::move(inputs);
}

bool TxFrameQueue::isKeyStuck(QString const& text)
{
    if (text.size() < 6)
        return false;
    // Every copy of the first character is removed; if only blanks remain, as with "aaaaaa" or "a
    // a a a", the key is taken as stuck.
    return QString{text}.remove(text.front()).trimmed().isEmpty();
}

QList<TxFrameQueue::Frame> TxFrameQueue::buildMessageFrames(QString const& text, bool isData,
                                                            Inputs const& inputs,
                                                            bool* pDisableTypeahead) const
{
    auto const& config = context_.configuration();
    Varicode::MessageInfo info;
    auto frames = Varicode::buildMessageFrames(
        config.stored().my_callsign(), config.my_grid().left(4), inputs.selectedCallsign, text,
        !config.stored().avoid_forced_identify(), isData && framesSent_ > 0, inputs.submode, &info);
    if (pDisableTypeahead)
        *pDisableTypeahead = !info.cmd.isEmpty() && Varicode::isCommandChecksumed(info.cmd) != 0;
    return frames;
}

QString TxFrameQueue::appendMessage(QString const& text, bool isData, Inputs const& inputs,
                                    bool* pDisableTypeahead)
{
    // The returned string joins each frame's decoded message, which is what receivers will show
    // and can differ from the typed text.
    auto const frames = buildMessageFrames(ComposeMacros::replaceMacros(text, inputs.macros, false),
                                           isData, inputs, pDisableTypeahead);
    QString received;
    for (auto const& [frame, bits] : frames)
        received += DecodedText(frame, bits, inputs.submode).message();
    frames_ += frames;
    frameCount_ += int(frames.size());
    return received;
}

TxFrameQueue::Frame TxFrameQueue::popMessageFrame()
{
    if (frames_.isEmpty())
        return {};
    return frames_.takeFirst();
}

std::optional<TxFrameQueue::Echo> TxFrameQueue::prepareNextMessageFrame(ComposeBox& box,
                                                                        Inputs const& inputs)
{
    // Kept before the reset: the Last bit of the frame handed out last tells whether this typed
    // text starts a new message.
    int const previousBits = nextFrameBits_;
    nextFrameBits_ = 0;

    if (box.isDirty() && !box.text().isEmpty()) {
        box.setReadOnly(true);
        auto const text = box.text();
        auto const unsent = text.mid(box.charsSent());
        qCDebug(mainwindow_velox) << "text dirty for typeahead\n"
                                  << text.left(box.charsSent()) << "\n"
                                  << unsent;
        // The whole unsent part is framed again, so frames queued from its older content are
        // dropped.
        frames_.clear();
        frameCount_ = 0;
        // Text typed after the last frame of a message was handed out starts a
        // message of its own, with its header frames and its first-frame bit:
        // receivers take that bit to drop what they still buffer of the
        // previous message.
        bool const newMessage = previousBits & Last;
        if (newMessage)
            framesSent_ = 0;
        bool disableTypeahead = false;
        auto const replacement = appendMessage(unsent, !newMessage, inputs, &disableTypeahead);
        // The sent text keeps the messages on lines of their own; the compose
        // box holds no line feed, so the count of its sent part leaves it out.
        if (newMessage && !textSent_.isEmpty())
            textSent_ += '\n';
        qCDebug(mainwindow_velox) << "unsent replaced to" << replacement;
        // A message whose frames carry a checksum over the whole text cannot
        // change once it goes out.
        box.setReadOnly(disableTypeahead);
        box.replaceUnsentText(replacement, true);
        box.clearDirty();
    }

    auto const [frame, bits] = popMessageFrame();
    if (frame.isEmpty()) {
        nextFrameText_.clear();
        return std::nullopt;
    }

    int adjusted = bits;
    // For three frames, the second and third lose First and only the third gains Last, whatever
    // bits the builder gave them.
    if (framesSent_ > 0)
        adjusted &= ~First;
    if (frames_.isEmpty())
        adjusted |= Last;

    auto const message = DecodedText(frame, adjusted, inputs.submode).message();
    textSent_ += message;
    boxCharsSent_ += int(message.size());
    box.setCharsSent(boxCharsSent_);
    ++framesSent_;
    lastTxMessage_ = textSent_;
    qCDebug(mainwindow_velox) << "total sent:" << framesSent_ << "\n" << textSent_;

    nextFrameText_ = frame;
    nextFrameBits_ = adjusted;
    // Only the first frame of a message opens a new line; the last one is echoed with the
    // configured end-of-transmission text.
    if (!frames_.isEmpty())
        return Echo{message, framesSent_ == 1, false};
    return Echo{QStringLiteral("%1 %2 ").arg(message, context_.configuration().stored().eot()),
                false, true};
}

bool TxFrameQueue::prepareNextMessageFrame()
{
    // Without a box nothing is emitted, not even framesChanged.
    if (!box_)
        return false;
    auto const echo = prepareNextMessageFrame(*box_, inputs_());
    if (echo)
        emit textDisplayed(echo->text, context_.station().audioOffset(),
                           driftedCurrentDateTimeUtc(), true, echo->isNewLine, echo->isLast);
    emit framesChanged();
    return echo.has_value();
}

void TxFrameQueue::resetMessageTransmitQueue()
{
    // lastTxMessage_, nextFrameText_ and nextFrameBits_ stay as they are, so the next type-ahead
    // still sees the last frame's Last bit.
    frameCount_ = 0;
    framesSent_ = 0;
    frames_.clear();
    textSent_.clear();
    boxCharsSent_ = 0;
}
