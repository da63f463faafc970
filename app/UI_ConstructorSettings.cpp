// The main window's own settings: read once while the window is built, written
// when it closes.

#include "app/UI_Constructor.h"

#include "app/WindowSettings.h"
#include "base/DriftingDateTime.h"
#include "engine/EngineLogging.h"
#include "ui_UI_Constructor.h"
#include "views/FormStyle.h"
#include "waterfall/WideGraph.h"

#include <QDockWidget>
#include <QScrollBar>

void UI_Constructor::readSettings()
{
    WindowSettings store{*m_settings};
    bool const restoreActivity = !m_config.stored().reset_activity();

    // The dock exists before the window state is restored, so its place applies.
    ensureMessageDock();
    auto const layout = store.readLayout(restoreActivity);
    // The 800 by 400 floor is set again after the saved geometry is applied, so it holds whatever
    // the restore did.
    setMinimumSize(800, 400);
    if (!layout.geometry.isEmpty())
        restoreGeometry(layout.geometry);
    setMinimumSize(800, 400);
    // Without a saved no-controls geometry, the current geometry, just restored, is kept for it.
    m_paneSizes.setGeometryNoControls(
        layout.geometryNoControls.isEmpty() ? saveGeometry() : layout.geometryNoControls);
    if (!layout.state.isEmpty())
        restoreState(layout.state, 0);
    if (!layout.mainSplitter.isEmpty())
        ui->mainSplitter->restoreState(layout.mainSplitter);
    // A collapsed pane hides its table: sizes {0, 500, 300} hide the band table and keep the call
    // table. Index 1 is the middle pane and is not consulted. With a missing entry, value()
    // returns 0, which also hides the table.
    if (!layout.textHorizontalSplitter.isEmpty()) {
        ui->textHorizontalSplitter->restoreState(layout.textHorizontalSplitter);
        auto const sizes = ui->textHorizontalSplitter->sizes();
        ui->tableWidgetRXAll->setVisible(sizes.value(0) > 0);
        ui->tableWidgetCalls->setVisible(sizes.value(2) > 0);
    }
    // The saved flag then decides the band table's visibility, whatever its splitter size said.
    ui->tableWidgetRXAll->setVisible(layout.bandActivityVisible);
    if (!layout.textVerticalSplitter.isEmpty())
        ui->textVerticalSplitter->restoreState(layout.textVerticalSplitter);
    DriftingDateTimeSingleton::getSingleton()->setDrift(layout.timeDrift);
    ui->actionShow_Waterfall_Controls->setChecked(m_wideGraph->controlsVisible());
    ui->actionShow_Waterfall_Time_Drift_Controls->setChecked(m_wideGraph->timeControlsVisible());
    ui->actionShow_Tooltips->setChecked(layout.showTooltips);
    ui->actionShow_Statusbar->setChecked(layout.showStatusbar);
    ui->statusBar->setVisible(ui->actionShow_Statusbar->isChecked());
    ui->textEditRX->setHtml(layout.rxActivity);
    // Scrolling waits for the event loop, so it runs once the restored HTML is in place and the
    // bar's maximum covers it.
    QTimer::singleShot(0, this, [this] {
        auto* const bar = ui->textEditRX->verticalScrollBar();
        bar->setValue(bar->maximum());
    });
    ui->actionShow_Band_Heartbeats_and_ACKs->setChecked(layout.bandHBActivityVisible);

    auto const common = store.readCommon();
    // changeFreq runs here before the submode and dial are restored. The setFreq calls below set
    // the offset again once they are.
    changeFreq(common.freq);
    setSubmode(common.subMode);
    ui->actionModeVELOXHB->setChecked(common.subModeHB);
    ui->actionHeartbeatAcknowledgements->setChecked(common.subModeHBAck);
    ui->actionModeMultiDecoder->setChecked(common.subModeMultiDecode);
    m_station.setMonitoredDial(common.dialFreq);
    setFreq(0);
    setFreq(common.freq);
    m_station.setOutputLevel(common.outAttenuation);
    m_station.setBandLevels(StationState::LevelMemory::Transmit, common.pwrBandTxMemory);
    m_station.setBandLevels(StationState::LevelMemory::Tune, common.pwrBandTuneMemory);
    m_tableOptions.setSortByMap(common.sortBy);
    m_tableOptions.setShowColumns(common.showColumns);
    // Both intervals are assigned through the references the accessors return.
    m_engine.beacons.hbInterval() = common.hbInterval;
    m_engine.beacons.cqInterval() = common.cqInterval;
    m_formStyle->applyTextStyles();

    auto const tuning = store.readTuning();
    // Priorities are stored as integers and cast back to QThread::Priority.
    m_audio.setTuning({tuning.outputBufferMs, tuning.inputBufferFrames,
                       QThread::Priority(tuning.audioThreadPriority),
                       QThread::Priority(tuning.notificationThreadPriority),
                       QThread::Priority(tuning.decoderThreadPriority)});
    m_network.setThreadPriority(QThread::Priority(tuning.networkThreadPriority));

    // Heard stations come back only under the same condition that keeps the activity, so a reset
    // leaves the call list empty.
    if (restoreActivity) {
        for (auto const& station : store.readHeardStations())
            logCallActivity(station, false);
    }

    // A floating dock comes back where it was only once it has been docked and
    // floated again after the window exists on screen.
    QTimer::singleShot(0, this, [this] {
        // Only a dock that is both floating and visible is cycled; a docked or hidden dock is left
        // alone.
        if (m_messageDock && m_messageDock->isFloating() && m_messageDock->isVisible()) {
            m_messageDock->setFloating(false);
            m_messageDock->setFloating(true);
            m_messageDock->show();
            m_messageDock->raise();
        }
    });
}

// The same three groups as readSettings are written here: layout, common values and heard
// stations. The audio tuning values are read but not written by this method.
void UI_Constructor::writeSettings()
{
    WindowSettings store{*m_settings};

    WindowSettings::Layout layout;
    layout.geometry = saveGeometry();
    layout.geometryNoControls = m_paneSizes.geometryNoControls();
    layout.state = saveState(0);
    layout.mainSplitter = ui->mainSplitter->saveState();
    layout.textHorizontalSplitter = ui->textHorizontalSplitter->saveState();
    // isVisibleTo(this) saves whether the table would show within the window, so a hidden or
    // minimised window still records the table's own state.
    layout.bandActivityVisible = ui->tableWidgetRXAll->isVisibleTo(this);
    layout.bandHBActivityVisible = ui->actionShow_Band_Heartbeats_and_ACKs->isChecked();
    layout.textVerticalSplitter = ui->textVerticalSplitter->saveState();
    layout.timeDrift = DriftingDateTimeSingleton::getSingleton()->drift();
    layout.showTooltips = ui->actionShow_Tooltips->isChecked();
    layout.showStatusbar = ui->statusBar->isVisibleTo(this);
    layout.rxActivity = ui->textEditRX->toHtml();
    store.writeLayout(layout);

    WindowSettings::Common common;
    // Only the offset is saved as freq; the dial goes separately as the monitored dial.
    common.freq = m_station.audioOffset();
    common.subMode = m_station.submode();
    common.subModeHB = m_station.isOn(StationState::Switch::Heartbeat);
    common.subModeHBAck = m_station.isOn(StationState::Switch::HeartbeatAcks);
    common.subModeMultiDecode = m_station.isOn(StationState::Switch::MultiDecode);
    common.dialFreq = m_station.monitoredDial();
    common.outAttenuation = m_station.outputLevel();
    common.pwrBandTxMemory = m_station.bandLevels(StationState::LevelMemory::Transmit);
    common.pwrBandTuneMemory = m_station.bandLevels(StationState::LevelMemory::Tune);
    common.sortBy = m_tableOptions.sortBy();
    common.showColumns = m_tableOptions.showColumns();
    common.hbInterval = m_engine.beacons.hbInterval();
    common.cqInterval = m_engine.beacons.cqInterval();
    store.writeCommon(common);

    // Heard stations are written with the drifted current time and the configured callsign aging.
    store.writeHeardStations(m_callActivity.calls.values(), driftedCurrentDateTimeUtc(),
                             m_config.stored().callsign_aging());
}

// A number the model refuses is logged and leaves the mode setup untouched. setupVELOX runs only
// after the model accepts the number.
void UI_Constructor::setSubmode(int number)
{
    // The model checks the submode's action and tells the transmit loops.
    if (!m_station.setSubmode(number)) {
        qCWarning(mainwindow_velox) << "Refusing submode" << number << "which names none";
        return;
    }
    setupVELOX();
}
