// What the main window does for its View, Control and Help menus and a few
// window-level events: the panes, the offset dialog, the settings dialog, the
// receiver switch, start-up checks, alert sounds, keys the window handles itself,
// and the tracking of user activity for the idle watchdog.

#include "app/UI_Constructor.h"

#include "base/DriftingDateTime.h"
#include "engine/EngineLogging.h"
#include "modem/AudioStream.h"
#include "modem/Detector.h"
#include "ui_UI_Constructor.h"
#include "views/ControlMenus.h"
#include "waterfall/WideGraph.h"
#include "widgets/CAboutDlg.h"
#include "widgets/DialogPresenter.h"
#include "widgets/StatusBarWidgets.h"

#include <QDesktopServices>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QUrl>

namespace {

constexpr auto user_guide_url = "https://skyloom.invalid/guide";

// A submenu is built anew each time its menu opens; the one it replaces goes
// with everything its builder hung on it, so opening menus costs no memory.
QMenu* emptySubmenu(QAction* action, QWidget* parent)
{
    // deleteLater defers the deletion to the event loop, so a submenu still in use by the event
    // being handled is not destroyed under it. Each new submenu is parented to the menu bar, so
    // without this every opening would leave one more menu alive until the bar goes.
    if (auto* const old = action->menu())
        old->deleteLater();
    auto* const menu = new QMenu{parent};
    action->setMenu(menu);
    return menu;
}

} // namespace

void UI_Constructor::on_actionShow_Frequency_Clock_triggered(bool show)
{
    auto sizes = ui->mainSplitter->sizes();
    // Showing restores the pane to the widget's minimum height, not to the height it had before.
    // Hiding collapses it to 0, which is what on_menuWindow_aboutToShow reads back to tick the
    // action.
    sizes[0] = show ? ui->logHorizontalWidget->minimumHeight() : 0;
    ui->mainSplitter->setSizes(sizes);
    ui->logHorizontalWidget->setVisible(show);
}

void UI_Constructor::on_actionShow_Band_Activity_triggered(bool show)
{
    // The new sizes come from m_paneSizes, which is given the current sizes, the splitter's width,
    // which activity pane is changing and whether it is being shown.
    auto const sizes = m_paneSizes.activityPaneShown(ui->textHorizontalSplitter->sizes(),
                                                     ui->textHorizontalSplitter->width(),
                                                     PaneSizes::ActivityPane::Band, show);
    // The table is a pane of the splitter itself, which gives a hidden pane no
    // room: it is shown before its width is set and hidden after.
    if (show)
        ui->tableWidgetRXAll->show();
    ui->textHorizontalSplitter->setSizes(sizes);
    if (!show)
        ui->tableWidgetRXAll->hide();
}

void UI_Constructor::on_actionShow_Band_Heartbeats_and_ACKs_triggered(bool)
{
    m_bandTable->display();
}

void UI_Constructor::on_actionShow_Call_Activity_triggered(bool show)
{
    ui->textHorizontalSplitter->setSizes(m_paneSizes.activityPaneShown(
        ui->textHorizontalSplitter->sizes(), ui->textHorizontalSplitter->width(),
        PaneSizes::ActivityPane::Call, show));
    ui->tableWidgetCalls->setVisible(show);
}

void UI_Constructor::on_actionShow_Waterfall_triggered(bool show)
{
    ui->mainSplitter->setSizes(
        m_paneSizes.waterfallShown(ui->mainSplitter->sizes(), ui->mainSplitter->height(), show));
    ui->bandHorizontalWidget->setVisible(show);
}

void UI_Constructor::on_actionShow_Waterfall_Controls_triggered(bool show)
{
    // Turning the controls on while the waterfall pane is hidden also shows the pane. Turning them
    // off leaves the pane as it is.
    m_wideGraph->setControlsVisible(show, true);
    if (show && ui->bandHorizontalWidget->isHidden())
        on_actionShow_Waterfall_triggered(true);
}

void UI_Constructor::on_actionShow_Waterfall_Time_Drift_Controls_triggered(bool show)
{
    m_wideGraph->setTimeControlsVisible(show);
    if (show && ui->bandHorizontalWidget->isHidden())
        on_actionShow_Waterfall_triggered(true);
}

void UI_Constructor::on_actionShow_Fullscreen_triggered(bool on)
{
    // Only the full-screen flag is changed, so a maximized or minimized state is kept when the
    // operator leaves full screen.
    setWindowState(on ? windowState() | Qt::WindowFullScreen
                      : windowState() & ~Qt::WindowFullScreen);
}

void UI_Constructor::on_actionShow_Statusbar_triggered(bool show)
{
    ui->statusBar->setVisible(show);
}

void UI_Constructor::on_actionReset_Window_Sizes_triggered()
{
    int const height = ui->mainSplitter->height();
    // Pane 0 and the third pane get their widgets' minimum heights, and the others get fixed
    // shares. For example, a height of 800 gives 400 and 200, and a width of 1200 gives 300, 600
    // and 300. QSplitter spreads any space left over or missing by the relative weight of these
    // sizes.
    ui->mainSplitter->setSizes({ui->logHorizontalWidget->minimumHeight(), height / 2,
                                ui->macroHorizonalWidget->minimumHeight(), height / 4});
    int const width = ui->textHorizontalSplitter->width();
    ui->textHorizontalSplitter->setSizes({width / 4, width / 2, width / 4});
    int const textHeight = ui->textVerticalSplitter->height();
    ui->textVerticalSplitter->setSizes({textHeight / 2, textHeight / 2});
}

void UI_Constructor::on_menuWindow_aboutToShow()
{
    // The check marks are read from the splitter sizes rather than from stored flags, so a pane
    // the operator dragged shut shows as unchecked.
    auto const textSizes = ui->textHorizontalSplitter->sizes();
    auto const mainSizes = ui->mainSplitter->sizes();
    // The waterfall is taken to be the last pane of the main splitter. Its controls count as shown
    // only while that pane has room.
    bool const waterfallShown = mainSizes.last() > 0;
    ui->actionShow_Fullscreen->setChecked(windowState() & Qt::WindowFullScreen);
    ui->actionShow_Statusbar->setChecked(ui->statusBar && ui->statusBar->isVisible());
    ui->actionShow_Band_Activity->setChecked(textSizes[0] > 0);
    ui->actionShow_Call_Activity->setChecked(textSizes[2] > 0);
    ui->actionShow_Frequency_Clock->setChecked(mainSizes[0] > 0);
    ui->actionShow_Waterfall->setChecked(waterfallShown);
    ui->actionShow_Waterfall_Controls->setChecked(waterfallShown && m_wideGraph->controlsVisible());
    ui->actionShow_Waterfall_Time_Drift_Controls->setChecked(waterfallShown &&
                                                             m_wideGraph->timeControlsVisible());

    // The sort and column submenus are rebuilt on each opening from m_tableOptions, so they show
    // the current choices.
    auto* const bandSort = emptySubmenu(ui->actionSort_Band_Activity, ui->menuBar);
    m_tableOptions.buildBandActivitySortByMenu(bandSort);
    auto* const callSort = emptySubmenu(ui->actionSort_Call_Activity, ui->menuBar);
    m_tableOptions.buildCallActivitySortByMenu(callSort);
    auto* const bandColumns = emptySubmenu(ui->actionShow_Band_Activity_Columns, ui->menuBar);
    m_tableOptions.buildShowColumnsMenu(bandColumns, "band");
    auto* const callColumns = emptySubmenu(ui->actionShow_Call_Activity_Columns, ui->menuBar);
    m_tableOptions.buildShowColumnsMenu(callColumns, "call");
}

void UI_Constructor::on_menuControl_aboutToShow()
{
    // The frequency, heartbeat and CQ submenus are rebuilt on each opening from the current state
    // held by m_controlMenus.
    m_controlMenus->buildFrequencyMenu(emptySubmenu(ui->actionSetFrequency, ui->menuBar));
    m_controlMenus->buildHeartbeatMenu(emptySubmenu(ui->actionHeartbeat, ui->menuBar));
    m_controlMenus->buildCQMenu(emptySubmenu(ui->actionCQ, ui->menuBar));

    // setChecked emits toggled when the check changes, so syncing these actions to the station's
    // state also runs the toggled handlers below.
    ui->actionEnable_Monitor_RX->setChecked(m_station.isOn(StationState::Switch::Monitor));
    ui->actionEnable_Transmitter_TX->setChecked(
        m_station.isOn(StationState::Switch::TransmitterEnabled));
    ui->actionEnable_Reporting_SPOT->setChecked(m_station.isOn(StationState::Switch::Spotting));
    ui->actionEnable_Tuning_Tone_TUNE->setChecked(m_station.tuning());
}

void UI_Constructor::on_actionEnable_Monitor_RX_toggled(bool checked)
{
    m_station.setOn(StationState::Switch::Monitor, checked);
}

void UI_Constructor::on_actionEnable_Transmitter_TX_toggled(bool checked)
{
    // The menu only mirrors the button. Setting its check emits the button's toggled signal, not
    // clicked.
    ui->monitorTxButton->setChecked(checked);
}

void UI_Constructor::on_actionEnable_Reporting_SPOT_toggled(bool checked)
{
    ui->spotButton->setChecked(checked);
}

void UI_Constructor::on_actionEnable_Tuning_Tone_TUNE_toggled(bool checked)
{
    on_tuneButton_clicked(checked);
}

void UI_Constructor::on_actionSetOffset_triggered()
{
    QInputDialog dialog{this};
    dialog.setWindowTitle(tr("Set Frequency Offset"));
    dialog.setLabelText(tr("Offset in Hz:"));
    // The field starts with the current audio offset. Cancelling leaves the offset unchanged.
    dialog.setTextValue(QString::number(m_station.audioOffset()));
    if (m_context.dialogs().run(dialog) != QDialog::Accepted)
        return;
    bool ok = false;
    // The text is trimmed and parsed as a decimal integer: " 1500 " gives 1500. Empty or
    // non-numeric text leaves ok false, and nothing changes.
    int const offset = dialog.textValue().toUpper().trimmed().toInt(&ok);
    if (ok)
        changeFreq(offset);
}

void UI_Constructor::on_actionFocus_Message_Receive_Area_triggered()
{
    ui->textEditRX->setFocus(Qt::OtherFocusReason);
}

void UI_Constructor::on_actionFocus_Message_Reply_Area_triggered()
{
    ui->extFreeTextMsgEdit->setFocus(Qt::OtherFocusReason);
}

void UI_Constructor::on_actionFocus_Band_Activity_Table_triggered()
{
    ui->tableWidgetRXAll->setFocus(Qt::OtherFocusReason);
}

void UI_Constructor::on_actionFocus_Call_Activity_Table_triggered()
{
    ui->tableWidgetCalls->setFocus(Qt::OtherFocusReason);
}

void UI_Constructor::on_actionClear_All_Activity_triggered()
{
    clearActivity();
}

void UI_Constructor::on_actionClear_Band_Activity_triggered()
{
    clearBandActivity();
}

void UI_Constructor::on_actionClear_RX_Activity_triggered()
{
    clearRXActivity();
}

void UI_Constructor::on_actionClear_Call_Activity_triggered()
{
    clearCallActivity();
}

void UI_Constructor::on_actionSettings_triggered()
{
    openSettings(0);
}

void UI_Constructor::on_actionCheck_for_Updates_triggered()
{
    // Asked from the menu, the operator hears why nothing happens; the
    // start-up check stays quiet (its setting is disabled).
    if (!m_network.checkForUpdates(true))
        VELOXMessageBox::information_message(
            this, tr("This build of Skyloom has no update service to ask."),
            tr("It cannot check for new versions: look for them where you obtained it."));
}

void UI_Constructor::on_actionAbout_triggered()
{
    CAboutDlg about{this};
    m_context.dialogs().run(about);
}

void UI_Constructor::on_actionCopyright_Notice_triggered()
{
    auto const notice =
        tr("If you make use of the algorithms or the protocol descriptions of this program in "
           "your own work, we ask that you credit its authors. The program is free software "
           "under the GNU General Public License version 3; you may pass it on and change it "
           "under that licence, which also says what you may not do.");
    VELOXMessageBox::warning_message(this, notice, QString{}, QString{}, VELOXMessageBox::Ok,
                                     VELOXMessageBox::NoButton);
}

void UI_Constructor::on_actionUser_Guide_triggered()
{
    // openUrl returns false when no handler could be started. The operator is then told the
    // address to open by hand.
    if (!QDesktopServices::openUrl(QUrl{user_guide_url}))
        VELOXMessageBox::warning_message(
            this, tr("No web browser could be started to show the User Guide."),
            tr("Open %1 in a web browser to read it.").arg(user_guide_url));
}

void UI_Constructor::openSettings(int tab)
{
    m_settingsDialog.select_tab(tab);
    // The receive pane's scroll position, and whether it sat at the bottom, are saved before the
    // dialog runs. The settings it applies may redraw the pane.
    auto* const scrollBar = ui->textEditRX->verticalScrollBar();
    bool const atEnd = scrollBar->value() == scrollBar->maximum();
    int const position = scrollBar->value();
    // The callsign, grid and spotting flag are taken before the dialog so they can be compared
    // with the values after it is accepted.
    auto const callsign = m_config.stored().my_callsign();
    auto const grid = m_config.my_grid();
    bool const spotting = m_config.spot_to_reporting_networks();

    if (m_settingsDialog.exec() == QDialog::Accepted) {
        // Status is republished only when the callsign or grid changed.
        if (m_config.stored().my_callsign() != callsign || m_config.my_grid() != grid)
            m_network.publishStatus();
        m_logBook.init();
        if (layout())
            layout()->update();
        // The network side is given the spotting flag from before the dialog.
        m_network.applySettings(spotting);
        // The streams are reopened with one restart flag each for input, output and notification
        // output.
        m_audio.openStreams(audioDevices(m_config),
                            {m_config.restart_audio_input(), m_config.restart_audio_output(),
                             m_config.restart_notification_audio_output()});
        displayDialFrequency();
        displayActivity();
        m_statusBarWidgets->lastTxLabel()->clear();
        setupVELOX();
        m_config.transceiver_online();
        setXIT(m_station.audioOffset());
    }

    // The zero-delay timer runs once the event loop takes up queued work. It runs whether or not
    // the dialog was accepted. A pane that was at the bottom goes to the new bottom even if the
    // text grew; otherwise it returns to the saved value.
    QTimer::singleShot(0, this, [this, atEnd, position] {
        auto* const bar = ui->textEditRX->verticalScrollBar();
        bar->setValue(atEnd ? bar->maximum() : position);
    });
}

// The values are listed in the order Devices takes them: input device and channel, output device
// and channel, then the notification output device.
AudioController::Devices audioDevices(Configuration const& configuration)
{
    return {
        configuration.stored().audio_input_device(), configuration.stored().audio_input_channel(),
        configuration.stored().audio_output_device(), configuration.stored().audio_output_channel(),
        configuration.stored().notification_audio_output_device()};
}

void UI_Constructor::f11f12(int n)
{
    // Any key number other than 11 or 12 is ignored.
    if (n != 11 && n != 12)
        return;
    // F11 lowers the audio offset by 1 and F12 raises it: 1500 becomes 1499 or 1501.
    m_station.setAudioOffset(m_station.audioOffset() + (n == 12 ? 1 : -1));
    announceAudioOffset();
}

void UI_Constructor::monitor(bool on)
{
    // The switch is set before the audio controller acts, and status is published after both.
    m_station.setOn(StationState::Switch::Monitor, on);
    // The controller suspends or resumes the capture and tells the station.
    m_audio.setMonitoring(on);
    m_network.publishStatus();
}

void UI_Constructor::on_monitorButton_clicked(bool checked)
{
    // While transmitting, a click does not start monitoring. The switch is forced off, and audio
    // and transceiver sync are left alone.
    if (m_station.transmitting()) {
        m_station.setOn(StationState::Switch::Monitor, false);
        return;
    }
    // This is read before monitor() changes it, so the retune and announcement happen only when
    // monitoring goes from off to on.
    bool const wasMonitoring = m_station.monitoring();
    monitor(checked);

    if (checked && !wasMonitoring) {
        if (m_config.monitor_last_used()) {
            // With the last-used setting on, the station goes back to the dial it last monitored,
            // and XIT is applied again for the current offset.
            m_station.retune(m_station.monitoredDial());
            setXIT(m_station.audioOffset());
        }
        announceAudioOffset();
    }
    // This runs on every click made while not transmitting, on or off.
    m_config.sync_transceiver(true, checked);
}

void UI_Constructor::checkStartupWarnings()
{
    // The settings dialog offers the update check only when an update address is configured.
    m_settingsDialog.set_update_check_available(!m_context.endpoints().updateUrl.isEmpty());
    // The start-up check passes false so that it stays quiet.
    if (m_config.stored().check_for_updates())
        m_network.checkForUpdates(false);
    ensureCallsignSet(false);
}

void UI_Constructor::tryNotify(QString const& key)
{
    // While the settings dialog is open, its path is used, so an unsaved choice can be tried out.
    // An empty path plays nothing.
    auto const path = m_settingsDialog.is_active() ? m_settingsDialog.test_notification_path(key)
                                                   : m_config.notification_path(key);
    if (!path.isEmpty())
        m_audio.playAlert(path);
}

void UI_Constructor::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_F5:
        on_logQSOButton_clicked();
        return;
    case Qt::Key_Escape:
        // Escape stops through the button's handler and also tells the transmit sequencer
        // directly.
        on_stopTxButton_clicked();
        m_engine.txSequencer.stopTx();
        return;
    default:
        // Every other key goes to QMainWindow, so normal key handling goes on.
        QMainWindow::keyPressEvent(event);
    }
}
