// The main window's connections, in the groups the constructor makes them, and
// the handlers it installs on form widgets. Every connection to an object on
// another thread is queued by Qt's automatic connection type.

#include "app/UI_Constructor.h"

#include "app/AutoreplyConfirmationBoxes.h"
#include "app/TransmitTextComposeBox.h"
#include "base/DriftingDateTime.h"
#include "logging/LogQSO.h"
#include "modem/TxLoop.h"
#include "settings/MultiSettings.h"
#include "ui_UI_Constructor.h"
#include "views/BandHopQuestion.h"
#include "views/MessagePanel.h"
#include "views/TransmitLook.h"
#include "waterfall/WideGraph.h"
#include "widgets/EventFilter.h"
#include "widgets/StatusBarWidgets.h"
#include "widgets/TransmitTextEdit.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

void UI_Constructor::connectAudio()
{
    connect(&m_audio, &AudioController::outputError, this, [this](QString const& message) {
        VELOXMessageBox::critical_message(this, tr("Error in Sound Output"), message);
    });
    connect(&m_audio, &AudioController::outputError, &m_config,
            &Configuration::invalidate_audio_output_device);
    connect(&m_audio, &AudioController::inputError, this, [this](QString const& message) {
        VELOXMessageBox::critical_message(this, tr("Error in Sound Input"), message);
    });
    connect(&m_audio, &AudioController::inputError, &m_config,
            &Configuration::invalidate_audio_input_device);
    connect(&m_audio, &AudioController::deviceNotice, m_rxTextPane.get(),
            &ReceivedTextPane::postNotice);
    connect(&m_audio, &AudioController::deviceNoticesWithdrawn, this,
            [this](QStringList const& notices) {
                // Through the event loop, after a notice still on its way there.
                QTimer::singleShot(0, this, [this, notices] {
                    for (auto const& text : notices)
                        m_rxTextPane->withdrawNotice(text);
                });
            });
    connect(&m_audio, &AudioController::monitoringChanged, &m_station,
            &StationState::setMonitoring);
    // The sound output plays at the station's output level from the start,
    // and follows every change of it: the slider's, the band and tune
    // memories', the stored settings'.
    m_audio.setAttenuation(m_station.outputLevel() / 10.);
    connect(&m_station, &StationState::outputLevelChanged, &m_audio,
            [this](int level) { m_audio.setAttenuation(level / 10.); });
    connect(&m_audio, &AudioController::framesWritten, this, &UI_Constructor::dataSink);
    connect(&m_config, &Configuration::test_notify, this, &UI_Constructor::tryNotify);
    connect(this, &UI_Constructor::finished, &m_audio, &AudioController::stopInput);
    connect(this, &UI_Constructor::finished, this, &QWidget::close);
}

void UI_Constructor::connectWaterfallAndLogDialog()
{
    m_station.setSendingQuery(
        [this] { return m_engine.txQueueProcessor.isMessageQueuedForTransmit(); });
    connect(m_wideGraph, &WideGraph::f11f12, this, &UI_Constructor::f11f12);
    connect(m_wideGraph, &WideGraph::setXIT, this, &UI_Constructor::setXIT);
    connect(this, &UI_Constructor::finished, m_wideGraph, &QWidget::close);
    connect(m_logDlg.get(), &LogQSO::acceptQSO, this, &UI_Constructor::acceptQSO);
    connect(m_rxTextPane.get(), &ReceivedTextPane::wordPicked, m_logDlg.get(), &LogQSO::acceptText);
    connect(this, &UI_Constructor::finished, m_logDlg.get(), &QWidget::close);
    connectLogging();
}

void UI_Constructor::connectDecoder()
{
    connect(&m_audio.decoder(), &VELOX::Decoder::decodeEvent, &m_engine.decodeIntake,
            &DecodeIntake::processDecodeEvent);

    // What the intake of decoder events and the received-activity display ask
    // of the waterfall, the clock, the NORVIK loggers, the views and the API.
    m_engine.decodeIntake.setDecodeAttemptsShown(
        [this] { return m_wideGraph->shouldDisplayDecodeAttempts(); });
    m_engine.decodeIntake.setAutoSyncSubmode(
        [this](int submode) { return m_wideGraph->shouldAutoSyncSubmode(submode); });
    connect(&m_engine.decodeIntake, &DecodeIntake::horizontalLineRequested, m_wideGraph,
            &WideGraph::drawHorizontalLine);
    connect(&m_engine.decodeIntake, &DecodeIntake::decodeLineRequested, m_wideGraph,
            &WideGraph::drawDecodeLine);
    connect(&m_engine.decodeIntake, &DecodeIntake::driftedSignalsDecoded, m_wideGraph,
            &WideGraph::notifyDriftedSignalsDecoded);
    connect(&m_engine.decodeIntake, &DecodeIntake::driftEstimated, &m_context.clock(),
            &DriftingDateTimeSingleton::setDrift);
    connect(&m_engine.decodeIntake, &DecodeIntake::decodeForwarded, &m_network,
            &NetworkController::forwardDecode);
    connect(&m_engine.decodeIntake, &DecodeIntake::notificationRaised, this,
            &UI_Constructor::tryNotify);
    connect(&m_engine.decodeIntake, &DecodeIntake::callHeard, this,
            &UI_Constructor::logCallActivity);
    connect(&m_engine.decodeIntake, &DecodeIntake::heardGraphEdge, &m_commandHost,
            &WindowCommandHost::logHeardGraph);
    connect(&m_engine.decodeScheduler, &DecodeScheduler::busyChanged, this,
            [this](bool busy, QDateTime const& utcStart, Radio::Frequency dial) {
                if (busy)
                    m_engine.decodeIntake.setDecoderRun(utcStart, dial);
                m_engine.receivedActivity.decoding = busy;
                decodeBusy(busy);
            });
    connect(&m_engine.decodeScheduler, &DecodeScheduler::decoderStalled, this, [this](int seconds) {
        m_rxTextPane->postNotice(
            tr("The decoder did not finish a run in %1 seconds; decoding goes on with a "
               "new run.")
                .arg(seconds));
    });

    connect(&m_engine.rxActivityDisplay, &RxActivityDisplay::networkMessage, &m_network,
            &NetworkController::sendNetworkMessage);
    connect(&m_engine.rxActivityDisplay, &RxActivityDisplay::textDisplayed, m_rxTextPane.get(),
            &ReceivedTextPane::displayTextForFreq);
    connect(&m_engine.rxActivityDisplay, &RxActivityDisplay::callHeard, this,
            &UI_Constructor::logCallActivity);
}

void UI_Constructor::connectRig()
{
    connect(&m_config, &Configuration::transceiver_update, this,
            &UI_Constructor::handle_transceiver_update);
    // The store announces every rig failure before it tells the operator of
    // it, through the window or, while the settings dialog shows, in a box of
    // the dialog's. Keying stops at once; the window's box, which asks the
    // operator what to do, comes once the work under way is done: a rig that
    // fails while a request of another program is carried out holds up
    // neither that request nor the others behind it.
    connect(&m_config, &Configuration::rig_failed, this, &UI_Constructor::rigLost);
    connect(&m_config, &Configuration::transceiver_failure, this, &UI_Constructor::rigFailure,
            Qt::QueuedConnection);
    connect(&m_station, &StationState::bandChanged, this, &UI_Constructor::bandChanged);
    connect(&m_engine.stationClock, &StationClock::bandHopOffered,
            new BandHopQuestion{m_context, m_engine.bandHop, this}, &BandHopQuestion::ask);
    connect(&m_config, &Configuration::manual_band_hop_requested, this,
            &UI_Constructor::manualBandHop);
}

void UI_Constructor::connectDevicesAndConfigurations()
{
    connect(&m_config, &Configuration::enumerating_audio_devices, this,
            [this] { m_statusBarWidgets->showNotice(tr("Enumerating audio devices")); });
    connect(m_multiSettings, &MultiSettings::configurationNameChanged, this,
            &UI_Constructor::configurationNameChanged);
}

void UI_Constructor::configurationNameChanged(QString const& name)
{
    auto* const label = m_statusBarWidgets->configurationLabel();
    if (name == "Default") {
        label->hide();
    } else {
        label->setText(name);
        label->show();
    }
}

void UI_Constructor::connectComposeAndTimers()
{
    connect(ui->extFreeTextMsgEdit, &QTextEdit::textChanged, this,
            &UI_Constructor::currentTextChanged);
    // The counted text is checked, and its frames shown.
    auto* const counter = &m_engine.composeFrameCount;
    connect(counter, &ComposeFrameCount::counted, this,
            [this] { m_composeMenus.checkSpelling(ui->extFreeTextMsgEdit); });
    connect(counter, &ComposeFrameCount::counted, this, &UI_Constructor::updateTextStatsDisplay);
    connect(counter, &ComposeFrameCount::counted, this, &UI_Constructor::updateTxButtonDisplay);

    // The station clock's steps above the engine, at their place in its pass,
    // and the repaints it announces.
    connect(&m_engine.stationClock, &StationClock::repaintDue, this, &UI_Constructor::guiUpdate);
    connect(&m_engine.stationClock, &StationClock::viewActivityDue, this, [this] {
        m_activityPass.processIdleActivity(driftedCurrentDateTimeUtc(), m_config.stored().mfi());
        m_activityPass.processCompoundActivity();
    });
    connect(&m_engine.stationClock, &StationClock::spotsDue, &m_network,
            [this] { m_network.processSpots(m_callActivity.spotQueue); });
    connect(&m_engine.stationClock, &StationClock::queuesWorked, this,
            [this](bool activityDrained) {
                if (activityDrained)
                    displayActivity();
                updateButtonDisplay();
            });
    m_engine.stationClock.start();
}

void UI_Constructor::connectWaterfallAndDrift()
{
    auto* const clock = DriftingDateTimeSingleton::getSingleton();
    connect(m_wideGraph, &WideGraph::changeFreq, this, &UI_Constructor::changeFreq);
    connect(m_wideGraph, &WideGraph::qsy, this, &UI_Constructor::qsy);
    connect(m_wideGraph, &WideGraph::want_new_drift, clock, &DriftingDateTimeSingleton::setDrift);
    connect(clock, &DriftingDateTimeSingleton::driftChanged, this, &UI_Constructor::onDriftChanged);
    connect(clock, &DriftingDateTimeSingleton::driftChanged, m_wideGraph,
            &WideGraph::onDriftChanged);
    connect(clock, &DriftingDateTimeSingleton::driftChanged, &m_engine.cqLoop,
            &TxLoop::onDriftChange);
    connect(clock, &DriftingDateTimeSingleton::driftChanged, &m_engine.hbLoop,
            &TxLoop::onDriftChange);
}

void UI_Constructor::connectTxLoops()
{
    // Whenever one loop schedules its next transmission the other one stops, so
    // CQ and heartbeat repetition never run together.
    connect(&m_engine.cqLoop, &TxLoop::nextActivityChanged, &m_engine.hbLoop,
            &TxLoop::onLoopCancel);
    connect(&m_engine.hbLoop, &TxLoop::nextActivityChanged, &m_engine.cqLoop,
            &TxLoop::onLoopCancel);
    connect(&m_engine.stationClock, &StationClock::txDelayChanged, &m_engine.hbLoop,
            &TxLoop::onTxDelayChange);
    connect(&m_engine.stationClock, &StationClock::txDelayChanged, &m_engine.cqLoop,
            &TxLoop::onTxDelayChange);
    // Each change of the station's submode reaches the loops, so that a
    // repeating CQ or heartbeat keeps to the new period's boundaries; they
    // start from the submode the model holds now, since one restored from the
    // settings equal to it is no change.
    connect(&m_station, &StationState::submodeChanged, this, &UI_Constructor::submodeChanged);
    connect(this, &UI_Constructor::submodeChanged, &m_engine.hbLoop, &TxLoop::onModeChange);
    connect(this, &UI_Constructor::submodeChanged, &m_engine.cqLoop, &TxLoop::onModeChange);
    m_engine.hbLoop.onModeChange(m_station.submode());
    m_engine.cqLoop.onModeChange(m_station.submode());
    connect(&m_engine.hbLoop, &TxLoop::canceled, ui->hbMacroButton,
            [this] { ui->hbMacroButton->setChecked(false); });
    connect(&m_engine.cqLoop, &TxLoop::canceled, ui->cqMacroButton,
            [this] { ui->cqMacroButton->setChecked(false); });
    connect(&m_engine.hbLoop, &TxLoop::triggerTxNow, this, &UI_Constructor::sendHB);
    connect(&m_engine.cqLoop, &TxLoop::triggerTxNow, this, [this] { sendCQ(true); });
}

void UI_Constructor::connectTransmit()
{
    // The sequencer takes its frames from the frame queue, which frames the
    // compose box and echoes each frame it hands out in the received text.
    m_engine.frameQueue.setComposeBox(
        std::make_unique<TransmitTextComposeBox>(*ui->extFreeTextMsgEdit),
        [this] { return frameInputs(); });
    // The queue of automatic messages puts each one it takes into the compose
    // box, and the offset it moves the station to is shown and sent on.
    m_engine.txQueueProcessor.setCompose(
        {[this] { return !ui->extFreeTextMsgEdit->toPlainText().isEmpty(); },
         [this](QString const& text) { addMessageText(text, true, false); },
         [this] { return m_engine.txControls.sendRefusal() == TxControls::SendRefusal::None; }});
    connect(&m_engine.txQueueProcessor, &TxQueueProcessor::offsetMoved, this, [this] {
        announceAudioOffset();
        displayDialFrequency();
    });
    connect(&m_engine.frameQueue, &TxFrameQueue::textDisplayed, m_rxTextPane.get(),
            &ReceivedTextPane::displayTextForFreq);
    connect(&m_engine.frameQueue, &TxFrameQueue::framesChanged, this,
            &UI_Constructor::updateTxButtonDisplay);

    auto* const sequencer = &m_engine.txSequencer;
    connect(sequencer, &TxSequencer::retuneRequested, this, [this] {
        // A retune without a new frequency, then the XIT for the offset.
        m_station.retune(0);
        setXIT(m_station.audioOffset());
    });
    // The sequencer starts the modulator itself once the rig keyed.
    sequencer->setModulator(m_audio.modulator(), m_audio.soundOutput());
    connect(sequencer, &TxSequencer::transmitRequested, ui->signal_meter_widget,
            [this] { ui->signal_meter_widget->setValue(0, 0); });
    connect(sequencer, &TxSequencer::modulatorStopRequested, this,
            [this] { m_audio.stopTransmitting(false); });
    auto* const look = new TransmitLook{
        m_context,
        {*m_statusBarWidgets, *ui->signal_meter_widget, m_engine.frameQueue, m_engine.txControls},
        {[this](bool on) { monitor(on); }, [this](bool paused) { m_wideGraph->setPaused(paused); }},
        this};
    connect(sequencer, &TxSequencer::transmitLookRequested, look, &TransmitLook::showTransmitting);
    connect(&m_engine.stationClock, &StationClock::transmitLookRequested, look,
            &TransmitLook::showTransmitting);
    connect(sequencer, &TxSequencer::txButtonDisplayChanged, this,
            &UI_Constructor::updateTxButtonDisplay);
    connect(sequencer, &TxSequencer::lastTxChanged, m_statusBarWidgets->lastTxLabel(),
            &QLabel::setText);
    connect(sequencer, &TxSequencer::transmissionStopped, look, &TransmitLook::showReceivingAgain);
    // A queued message is delivered once all of it went out, before the reset
    // of the compose box stops once more through the send button.
    connect(sequencer, &TxSequencer::messageFinished, this, [this] {
        m_engine.txQueueProcessor.messageSent();
        resetMessageUI();
    });
    connect(sequencer, &TxSequencer::messageReset, this, [this] {
        m_engine.txQueueProcessor.messageAbandoned();
        resetMessage();
    });
    connect(sequencer, &TxSequencer::messageEnded, &m_engine.txQueueProcessor,
            &TxQueueProcessor::restoreOffset);
    connect(&m_engine.txQueueProcessor, &TxQueueProcessor::messageDropped, this,
            [this](QString const& text, int offset) {
                m_rxTextPane->postNotice(
                    tr("A queued message for an audio offset of %1 Hz cannot be sent "
                       "and was dropped: %2")
                        .arg(offset)
                        .arg(text));
            });
    connect(&m_engine.txQueueProcessor, &TxQueueProcessor::answerExpired, this,
            [this](QString const& text, qint64 waitedSeconds) {
                m_rxTextPane->postNotice(
                    tr("An automatic reply waited %1 min to be sent, too long to be of use to "
                       "the station it answers, and was dropped: %2")
                        .arg(waitedSeconds / 60)
                        .arg(text));
            });
    connect(sequencer, &TxSequencer::loopsCancelRequested, this, [this] {
        if (m_engine.hbLoop.isActive())
            m_engine.hbLoop.onLoopCancel();
        if (m_engine.cqLoop.isActive())
            m_engine.cqLoop.onLoopCancel();
    });
    connect(sequencer, &TxSequencer::stopTuningRequested, &m_engine.txControls,
            &TxControls::stopTuning);
    connect(sequencer, &TxSequencer::guardBandWarning, this, [this] {
        QTimer::singleShot(0, this, [this] {
            VELOXMessageBox::warning_message(
                this, tr("WSPR Guard Band"),
                tr("Please choose another Tx frequency. The app will not knowingly transmit "
                   "another mode in the WSPR sub-band on 30m."));
        });
    });
    connect(sequencer, &TxSequencer::networkMessage, &m_network,
            &NetworkController::sendNetworkMessage);
    connect(sequencer, &TxSequencer::statusChanged, &m_network, &NetworkController::publishStatus);

    connect(&m_engine.txControls, &TxControls::monitorRequested, this,
            [this] { on_monitorButton_clicked(true); });
    connect(&m_engine.txControls, &TxControls::tune, &m_audio, &AudioController::setTuneTone);
    connect(&m_station, &StationState::idleTimedOutChanged, &m_network,
            &NetworkController::publishStatus);
}

void UI_Constructor::connectTablesAndInbox()
{
    connect(ui->actionShow_Message_Inbox, &QAction::toggled, this,
            &UI_Constructor::messageInboxToggled);
    connect(this, &UI_Constructor::messageAdded, this, [this](int id) {
        if (m_messagePanel)
            m_messagePanel->addMessage(id);
    });
    connect(&m_engine.inboxStorage, &InboxStorage::messageAdded, this,
            &UI_Constructor::messageAdded);
    new AutoreplyConfirmationBoxes{m_engine.autoreplyConfirmation, this};
    connect(&m_engine.autoreplyConfirmation, &AutoreplyConfirmation::networkEvent, &m_network,
            &NetworkController::sendNetworkMessage);
    connect(ui->tableWidgetRXAll->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &UI_Constructor::tableSelectionChanged);
    connect(ui->tableWidgetCalls->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &UI_Constructor::tableSelectionChanged);
    connect(&m_station, &StationState::selectedCallsignChanged, this,
            &UI_Constructor::showSelectedCallsign);
    // The activity menus' entries are offered while their table is shown;
    // the form shows both tables and enables the entries.
    for (auto* const entry : {ui->actionSort_Band_Activity, ui->actionShow_Band_Activity_Columns,
                              ui->actionShow_Band_Heartbeats_and_ACKs})
        connect(ui->actionShow_Band_Activity, &QAction::toggled, entry, &QAction::setEnabled);
    for (auto* const entry : {ui->actionSort_Call_Activity, ui->actionShow_Call_Activity_Columns})
        connect(ui->actionShow_Call_Activity, &QAction::toggled, entry, &QAction::setEnabled);
    connect(&m_tableOptions, &TableOptions::changed, this, [this] { displayActivity(); });
}

void UI_Constructor::installFormEventHandlers()
{
    ui->currentFreq->installEventFilter(
        new EventFilter::MouseButtonPress{this, [this](QMouseEvent* event) {
                                              auto* const menu = new QMenu{ui->currentFreq};
                                              menu->setAttribute(Qt::WA_DeleteOnClose);
                                              m_controlMenus->buildFrequencyMenu(menu);
                                              if (menu->isEmpty())
                                                  delete menu;
                                              else
                                                  menu->popup(event->globalPosition().toPoint());
                                              return true;
                                          }});
    ui->labCallsign->installEventFilter(
        new EventFilter::MouseButtonPress{this, [this](QMouseEvent*) {
                                              openSettings(0);
                                              return true;
                                          }});
    ui->modeButton->installEventFilter(new EventFilter::MouseButtonPress{
        this, [this](QMouseEvent* event) {
            ui->menuModeVELOX->popup(event->globalPosition().toPoint());
            return true;
        }});
    ui->extFreeTextMsgEdit->installEventFilter(new EventFilter::EnterKeyPress{
        this, [this](QKeyEvent* event) {
            if ((event->modifiers() & Qt::ShiftModifier) || ui->extFreeTextMsgEdit->isReadOnly())
                return false;
            auto const text = ui->extFreeTextMsgEdit->toPlainText().trimmed();
            if (!text.isEmpty() && m_station.isOn(StationState::Switch::TransmitterEnabled) &&
                ensureCallsignSet(true))
                toggleTx(true);
            return true;
        }});
}
