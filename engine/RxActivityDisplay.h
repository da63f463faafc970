#pragma once

#include "engine/CallDetail.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantMap>

class ApplicationContext;
class StationState;
class Configuration;
class TxLoop;
struct ReceivedActivity;

// Drains the queue of decoded frames for the received-text pane: every frame
// goes to API clients as "RX.ACTIVITY"; frames near the operator's audio offset
// and frames of a multi-frame message to the operator or one of the operator's
// groups are shown, and showing one stops a running CQ loop; the sender of a
// plain first frame is recorded as heard. GUI thread.
class RxActivityDisplay : public QObject
{
    Q_OBJECT

public:
    RxActivityDisplay(ReceivedActivity& activity, ApplicationContext const& context, TxLoop& cqLoop,
                      QObject* parent = nullptr);

    // Takes every queued frame; `audioOffset` is the operator's offset in Hz.
    void processRxActivity(int audioOffset);

signals:
    void networkMessage(QString const& type, QString const& value, QVariantMap const& params);
    // A line for the received-text pane, in the text block of its offset.
    void textDisplayed(QString const& text, int offset, QDateTime const& utc, bool isTx,
                       bool newBlock, bool last);
    void callHeard(CallDetail const& call, bool spot);
    // A transmission at `offset` has ended: the offset no longer counts as
    // carrying directed traffic.
    void directedOffsetEnded(int offset);
    // The next frame at `offset` starts a new text block.
    void textBlockEnded(int offset);

private:
    ReceivedActivity& activity_;
    Configuration const& configuration_;
    StationState const& station_;
    TxLoop& cqLoop_;
};
