#pragma once

// One decoded frame as the application works with it: the message text it
// carries, the kind of frame, its callsign pieces and one display line. The
// frame is tried as each kind of message in a fixed order and the first
// interpretation that succeeds is kept. A value type: nothing changes it after
// construction.

#include "decoder/decode_events.h"

#include <QString>
#include <QStringList>

class DecodedText
{
public:
    DecodedText(const QString& frame, int bits, int submode, bool isLowConfidence, int time,
                int frequencyOffset, float snr, float dt);
    // A frame as the decoder thread reports it.
    explicit DecodedText(const VELOX::Event::Decoded& decoded);
    // A frame of the station's own transmissions: no time, offset, SNR or dt.
    DecodedText(const QString& frame, int bits, int submode);

    // 255 when no interpretation succeeded.
    quint8 frameType() const { return frameType_; }
    QString frame() const { return frame_; }
    // Heartbeat frames: the CQ flag.
    bool isAlt() const { return isAlt_; }
    bool isHeartbeat() const { return isHeartbeat_; }
    bool isLowConfidence() const { return isLowConfidence_; }
    // The sender's callsign, prefix or suffix joined by "/".
    QString compound() const { return compound_; }
    QStringList directed() const { return directed_; }
    QString extra() const { return extra_; }
    // The text the frame carries; the frame itself when nothing succeeded.
    QString message() const { return message_; }
    int bits() const { return bits_; }
    int submode() const { return submode_; }
    // Period start as decimal hhmmss.
    int time() const { return time_; }
    int frequencyOffset() const { return frequencyOffset_; }
    int snr() const { return snr_; }
    float dt() const { return dt_; }

    // The whole message, then its words.
    QStringList messageWords() const;
    // The display line: time, SNR, dt, offset, submode letter, frame and bits.
    QString string() const;

private:
    void interpret();
    bool tryUnpackFastData(const QString& text);
    bool tryUnpackData(const QString& text);
    bool tryUnpackHeartbeat(const QString& text);
    bool tryUnpackCompound(const QString& text);
    bool tryUnpackDirected(const QString& text);
    bool isFastData() const;

    quint8 frameType_ = 255;
    QString frame_;
    bool isAlt_ = false;
    bool isHeartbeat_ = false;
    bool isLowConfidence_ = false;
    QString compound_;
    QStringList directed_;
    QString extra_;
    QString message_;
    int bits_ = 0;
    int submode_ = 0;
    int time_ = 0;
    int frequencyOffset_ = 0;
    int snr_ = 0;
    float dt_ = 0;
};
