/*
 * Builds each DecodedText by trying the trimmed frame as one message kind after another and
 * keeping the first that succeeds. A success fills the message, frame type, callsign, directed
 * parts and extra text. A frame flagged as fast data is only ever tried as fast data. When nothing
 * succeeds, message_ stays the raw frame and frameType_ stays 255. string() formats the timing
 * fields into the display line independently of the interpretation.
 */
#include "DecodedText.h"

#include "codec/Varicode.h"

namespace {

// Below this decoder quality a frame is shown as a doubtful decode.
constexpr float kLowConfidence = 0.17f;

// Uses only the first two parts and drops empty ones. {"K1ABC","P","X"} becomes "K1ABC/P", and
// {"K1ABC",""} becomes "K1ABC".
QString joinedCallsign(const QStringList& parts)
{
    QStringList pieces;
    for (const QString& part : parts.mid(0, 2)) {
        if (!part.isEmpty())
            pieces.append(part);
    }
    return pieces.join(u'/');
}

// Zero-pads to width two, so 7 becomes "07".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

DecodedText::DecodedText(const QString& frame, int bits, int submode, bool isLowConfidence,
                         int time, int frequencyOffset, float snr, float dt)
    : frame_(frame), isLowConfidence_(isLowConfidence), message_(frame), bits_(bits),
      submode_(submode), time_(time), frequencyOffset_(frequencyOffset),
      snr_(static_cast<int>(snr)), dt_(dt)
{
    interpret();
}

DecodedText::DecodedText(const VELOX::Event::Decoded& decoded)
    : DecodedText(QString::fromStdString(decoded.data), decoded.type, decoded.submode,
                  decoded.quality < kLowConfidence, decoded.utc, static_cast<int>(decoded.freq),
                  decoded.snr, decoded.dt)
{
}

DecodedText::DecodedText(const QString& frame, int bits, int submode)
    : DecodedText(frame, bits, submode, false, 0, 0, 0, 0)
{
}

void DecodedText::interpret()
{
    const QString text = frame_.trimmed();
    // A frame shorter than 12 characters after trimming, or one with an inner space, is left
    // uninterpreted.
    if (text.length() < 12 || text.contains(u' '))
        return;
    // If fast-data unpacking fails, the fall-through still reaches the heartbeat, compound and
    // directed steps. Each of those returns false on the fast-data flag, so such a frame keeps its
    // raw text.
    if (isFastData() ? tryUnpackFastData(text) : tryUnpackData(text))
        return;
    if (!tryUnpackHeartbeat(text) && !tryUnpackCompound(text))
        tryUnpackDirected(text);
}

bool DecodedText::isFastData() const
{
    return bits_ & Varicode::FastDataFrame;
}

bool DecodedText::tryUnpackFastData(const QString& text)
{
    if (!isFastData())
        return false;
    const QString message = Varicode::unpackFastDataMessage(text);
    if (message.isEmpty())
        return false;
    message_ = message;
    frameType_ = Varicode::FrameData;
    return true;
}

bool DecodedText::tryUnpackData(const QString& text)
{
    if (isFastData())
        return false;
    const QString message = Varicode::unpackDataMessage(text);
    if (message.isEmpty())
        return false;
    message_ = message;
    frameType_ = Varicode::FrameData;
    return true;
}

bool DecodedText::tryUnpackHeartbeat(const QString& text)
{
    if (isFastData())
        return false;
    // type stays 255 unless the unpacker writes it, and it is copied into frameType_ on success.
    quint8 type = 255;
    bool alt = false;
    quint8 code = 0;
    const QStringList parts = Varicode::unpackHeartbeatMessage(text, &type, &alt, &code);
    // Fewer than two parts counts as failure, so the next kind is tried.
    if (parts.size() < 2)
        return false;

    frameType_ = type;
    isHeartbeat_ = true;
    isAlt_ = alt;
    extra_ = parts.size() >= 3 ? parts.at(2) : QString();
    compound_ = joinedCallsign(parts);

    QString kind;
    if (alt) {
        kind = QStringLiteral("@ALLCALL ") + Varicode::cqString(code);
    } else {
        const QString hb = Varicode::hbString(code);
        // The code "HB" is spelled out as "HEARTBEAT"; any other code is shown as returned.
        kind =
            QStringLiteral("@HB ") + (hb == QLatin1String("HB") ? QStringLiteral("HEARTBEAT") : hb);
    }
    // With compound "K1ABC", the HB code and extra "FN42", this gives "K1ABC: @HB HEARTBEAT FN42
    // ".
    message_ = compound_ + QStringLiteral(": ") + kind + u' ' + extra_ + u' ';
    return true;
}

bool DecodedText::tryUnpackCompound(const QString& text)
{
    if (isFastData())
        return false;
    quint8 type = 255;
    quint8 code = 0;
    const QStringList parts = Varicode::unpackCompoundMessage(text, &type, &code);
    if (parts.size() < 2)
        return false;

    frameType_ = type;
    // Every part from the third onward goes into extra_, joined by single spaces.
    extra_ = parts.mid(2).join(u' ');
    compound_ = joinedCallsign(parts);
    // For any other type, message_ keeps the raw frame, yet true is still returned, so directed
    // unpacking is never tried.
    if (type == Varicode::FrameCompoundDirected) {
        message_ = compound_ + extra_ + u' ';
        directed_ = QStringList{QStringLiteral("<....>"), compound_} + parts.mid(2);
    } else if (type == Varicode::FrameCompound) {
        message_ = compound_ + QStringLiteral(": ");
    }
    return true;
}

bool DecodedText::tryUnpackDirected(const QString& text)
{
    if (isFastData())
        return false;
    quint8 type = 255;
    const QStringList parts = Varicode::unpackDirectedMessage(text, &type);
    if (parts.isEmpty())
        return false;

    // Three or four parts form "from: " plus the rest, with no separator added after the second
    // part. {"A","B","C","D"} gives "A: BC D ". Any other count is concatenated as is.
    if (parts.size() == 3 || parts.size() == 4)
        message_ =
            parts.at(0) + QStringLiteral(": ") + parts.at(1) + parts.mid(2).join(u' ') + u' ';
    else
        message_ = parts.join(QString());
    directed_ = parts;
    frameType_ = type;
    return true;
}

QStringList DecodedText::messageWords() const
{
    // The message "K1ABC: HI " gives {"K1ABC: HI ", "K1ABC:", "HI"}. Runs of spaces add no empty
    // words.
    return QStringList{message_} + message_.split(u' ', Qt::SkipEmptyParts);
}

QString DecodedText::string() const
{
    // Indexed by submode. Indices 1, 3, 5–7 and anything out of range show "~", so 0 gives "A" and
    // 8 gives "I".
    static const QString letters = QStringLiteral("ABC~E~~~I");
    const QChar submode =
        submode_ >= 0 && submode_ < letters.length() ? letters.at(submode_) : u'~';
    // A decimal hhmmss time is split by division, so 93015 gives "09:30:15". SNR is right-aligned
    // in three columns, dt in four with one decimal, and the offset in four.
    return twoDigits(time_ / 10000) + u':' + twoDigits(time_ % 10000 / 100) + u':' +
           twoDigits(time_ % 100) + QStringLiteral("%1").arg(snr_, 3) + u' ' +
           QStringLiteral("%1").arg(dt_, 4, 'f', 1) + u' ' +
           QStringLiteral("%1").arg(frequencyOffset_, 4) + u' ' + submode + QStringLiteral("  ") +
           frame_ + QStringLiteral("         ") + QString::number(bits_) + QStringLiteral("   ");
}
