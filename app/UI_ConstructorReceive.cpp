// The message engine's receive side in the main window: each block of received
// audio is measured for the level meter and the waterfall and offered to decode
// scheduling; the decoder's events are taken in; the GUI tick drains received
// frames into the received text and closes multi-frame messages. The work is
// done by the engine's controllers; the window hands them its state and passes
// on what they ask of the waterfall, the views, the API and the clock.

#include "app/UI_Constructor.h"

#include "base/DriftingDateTime.h"
#include "modem/DecodeData.h"
#include "modem/Detector.h"
#include "ui_UI_Constructor.h"
#include "waterfall/WideGraph.h"
#include "widgets/SignalMeter.h"

#include <QMutexLocker>

void UI_Constructor::dataSink(qint64 frames)
{
    if (!m_receivedAudio.dataSink(frames, m_nSubMode, m_TRperiod, m_wideGraph->smoothYellow()))
        return;
    ui->signal_meter_widget->setValue(m_receivedAudio.rxLevelDb(), m_receivedAudio.rxPeakDb());
    if (m_monitoring)
        m_wideGraph->dataSink(m_receivedAudio.blockSpectrum(), ReceivedAudio::binWidth);
    decode(frames);
}

void UI_Constructor::processDecodeEvent(VELOX::Event::Variant const& event)
{
    m_decodeIntake.processDecodeEvent(event);
}

void UI_Constructor::decodeDone()
{
    {
        QMutexLocker const lock{&m_detector->mutex()};
        dec_data.params.new_data = false;
    }
    m_receivedActivity.pruneFrameDupeCache(DriftingDateTimeSingleton::currentDateTimeUtc());
    decodeBusy(false);
}

void UI_Constructor::processRxActivity()
{
    m_rxActivityDisplay.processRxActivity(m_audioOffset);
}

void UI_Constructor::processBufferedActivity()
{
    m_messageAssembler.processBufferedActivity();
}

void UI_Constructor::processHeartbeatRateLimit(QString const& callsign)
{
    m_heartbeatRateLimit.process(callsign);
}

QString UI_Constructor::inboxPath() const
{
    return QDir::toNativeSeparators(m_config.writeable_data_dir().absoluteFilePath("inbox.db3"));
}

QString UI_Constructor::hbBlockingPath() const
{
    return QDir::toNativeSeparators(
        m_config.writeable_data_dir().absoluteFilePath("hb_blocking.db3"));
}
