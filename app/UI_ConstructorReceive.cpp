// The message engine's receive side in the main window: each block of received
// audio is measured for the level meter and the waterfall and offered to decode
// scheduling, with the station as the window knows it. The decoder's events go
// straight to the intake, and the received-text display writes straight into
// the pane (see connectDecoder); the GUI tick drains them.

#include "app/UI_Constructor.h"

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
    auto* const graph = m_wideGraph;
    m_engine.decodeScheduler.decode(
        int(frames), DecodeScheduler::station(
                         m_station, m_engine.txSequencer.lastTxStopTime(),
                         {[graph](int submode) { return graph->shouldAutoSyncSubmode(submode); },
                          graph->shouldDisplayDecodeAttempts() || graph->isAutoSyncEnabled(),
                          graph->filterEnabled(), graph->filterMinimum(), graph->filterMaximum()}));
}
