/*
 * Runs Varicode::buildMessageFrames off the caller's thread with the values copied in by the
 * constructor. It then decodes each frame again through DecodedText, both to log it and to build
 * the preview. Finally it emits the same preview and frame count twice, once plain and once with
 * the sequence number attached. While it runs, the thread reads only its own copies.
 */
#include "BuildMessageFramesThread.h"

#include "codec/DecodedText.h"
#include "codec/Varicode.h"
#include "codec/VaricodeLogging.h"

BuildMessageFramesThread::BuildMessageFramesThread(const QString& mycall, const QString& mygrid,
                                                   const QString& selectedCall, const QString& text,
                                                   bool forceIdentify, bool forceData, int submode,
                                                   QObject* parent, quint64 sequence)
    : QThread(parent), mycall(mycall), mygrid(mygrid), selectedCall(selectedCall), text(text),
      forceIdentify(forceIdentify), forceData(forceData), submode(submode), sequence_(sequence)
{
}

void BuildMessageFramesThread::run()
{
    const Varicode::FrameList frames = Varicode::buildMessageFrames(
        mycall, mygrid, selectedCall, text, forceIdentify, forceData, submode);

    qCDebug(varicode_velox) << "frames:";
    QString preview;
    for (const auto& [frame, bits] : frames) {
        // Each frame is decoded with its own bits and the sender's submode, so the preview is the
        // text a receiver would get. The messages are then joined without separators.
        const DecodedText decoded(frame, bits, submode);
        qCDebug(varicode_velox) << "->" << frame << bits << decoded.message()
                                << Varicode::frameTypeName(decoded.frameType())
                                << "submode:" << submode;
        preview += decoded.message();
    }
    const int count = static_cast<int>(frames.size());
    emit resultReady(preview, count);
    emit sequencedResultReady(sequence_, preview, count);
}
