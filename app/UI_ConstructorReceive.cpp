// The message engine's receive side in the main window: each block of received
// audio is measured for the level meter and the waterfall and offered to decode
// scheduling, with the station as the window knows it. The decoder's events go
// straight to the intake, and the received-text display writes straight into
// the pane (see connectDecoder); the GUI tick drains them.

#include "app/UI_Constructor.h"

#include "base/DriftingDateTime.h"
#include "ui_UI_Constructor.h"
#include "waterfall/WideGraph.h"
#include "widgets/SignalMeter.h"

void UI_Constructor::dataSink(qint64 frames)
{
    if (!m_engine.receivedAudio.dataSink(frames, m_station.submode(), m_station.period(),
                                         m_wideGraph->smoothYellow()))
        return;
    ui->signal_meter_widget->setValue(m_engine.receivedAudio.rxLevelDb(),
                                      m_engine.receivedAudio.rxPeakDb());
    if (m_station.monitoring())
        m_wideGraph->dataSink(m_engine.receivedAudio.blockSpectrum(), ReceivedAudio::binWidth);
    m_engine.decodeScheduler.decode(int(frames), decodeStation());
}

DecodeScheduler::Station UI_Constructor::decodeStation() const
{
    DecodeScheduler::Station station;
    station.monitoring = m_station.monitoring();
    station.transmitting = m_station.transmitting();
    station.submode = m_station.submode();
    station.multiDecode = m_station.isOn(StationState::Switch::MultiDecode);
    station.autoSync = [graph = m_wideGraph](int submode) {
        return graph->shouldAutoSyncSubmode(submode);
    };
    station.lastTxStopTime = m_engine.txSequencer.lastTxStopTime();
    station.syncEvents =
        m_wideGraph->shouldDisplayDecodeAttempts() || m_wideGraph->isAutoSyncEnabled();
    station.audioOffset = m_station.audioOffset();
    bool const filter = m_wideGraph->filterEnabled();
    station.lowHz = filter ? m_wideGraph->filterMinimum() : 0;
    station.highHz = filter ? m_wideGraph->filterMaximum() : 5000;
    station.dial = m_station.dial();
    return station;
}

void UI_Constructor::decodeDone()
{
    m_engine.decodeScheduler.decodeDone();
    m_engine.receivedActivity.pruneFrameDupeCache(DriftingDateTimeSingleton::currentDateTimeUtc());
}
