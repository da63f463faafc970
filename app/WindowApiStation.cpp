#include "app/WindowApiStation.h"

#include "app/UI_Constructor.h"
#include "modem/TxLoop.h"
#include "ui_UI_Constructor.h"
#include "waterfall/WideGraph.h"

void WindowApiStation::sendApiMessage(QString const& type, QString const& value,
                                      Params const& params)
{
    window_.sendNetworkMessage(type, value, params);
}

bool WindowApiStation::transmitting() const
{
    return window_.m_txSequencer.transmitting();
}

QString WindowApiStation::currentMessage() const
{
    return window_.m_currentMessage;
}

quint64 WindowApiStation::dialFrequency() const
{
    return window_.dialFrequency();
}

void WindowApiStation::setTune(bool on)
{
    window_.on_tuneButton_clicked(on);
}

bool WindowApiStation::tuning() const
{
    return window_.m_txControls.tuneRequested();
}

void WindowApiStation::haltTx()
{
    window_.on_stopTxButton_clicked();
}

void WindowApiStation::setDialFrequency(int hz)
{
    // Zero would mean "the current dial" to the retune rule, and a negative
    // number is no frequency.
    if (hz <= 0)
        return;
    window_.setRig(static_cast<Radio::Frequency>(hz));
    window_.displayDialFrequency();
}

void WindowApiStation::changeOffset(int hz)
{
    window_.changeFreq(hz);
}

void WindowApiStation::raiseWindow()
{
    window_.setWindowState(Qt::WindowActive);
    window_.activateWindow();
    window_.raise();
}

void WindowApiStation::publishNorvikStatus()
{
    window_.publishNorvikStatus(window_.m_decoderBusy);
}

void WindowApiStation::setSpotting(bool on)
{
    window_.on_spotButton_clicked(on);
}

bool WindowApiStation::monitorOn() const
{
    return window_.ui->monitorButton->isChecked();
}

int WindowApiStation::heartbeatInterval() const
{
    return window_.m_hbInterval;
}

void WindowApiStation::setHeartbeatInterval(int minutes)
{
    window_.m_hbInterval = minutes;
    if (minutes > 0 && window_.m_station.isOn(StationState::Switch::HeartbeatTimer))
        window_.m_hbLoop->onTxLoopPeriodChangeStart(qint64{minutes} * 60000);
    window_.updateHBButtonDisplay();
}

bool WindowApiStation::heartbeatLoopActive() const
{
    return window_.m_hbLoop->isActive();
}

void WindowApiStation::sendHeartbeat()
{
    window_.sendHB();
}

QString WindowApiStation::selectedCallsign() const
{
    return window_.callsignSelected();
}

QString WindowApiStation::receivedText() const
{
    return window_.ui->textEditRX->toPlainText();
}

int WindowApiStation::filterCenter() const
{
    return window_.m_wideGraph->filterCenter();
}

int WindowApiStation::filterWidth() const
{
    return window_.m_wideGraph->filterWidth();
}

bool WindowApiStation::filterEnabled() const
{
    return window_.m_wideGraph->filterEnabled();
}

void WindowApiStation::setFilterCenter(int hz)
{
    window_.m_wideGraph->setFilterCenter(hz);
}

void WindowApiStation::setFilterWidth(int hz)
{
    window_.m_wideGraph->setFilterWidth(hz);
}

void WindowApiStation::setFilterEnabled(bool on)
{
    window_.m_wideGraph->setFilterEnabled(on);
}

QString WindowApiStation::composeText() const
{
    return window_.ui->extFreeTextMsgEdit->toPlainText();
}

void WindowApiStation::setComposeText(QString const& text)
{
    window_.addMessageText(text, true, false);
}

bool WindowApiStation::queueMessage(QString const& text)
{
    if (!window_.enqueueMessage(100, text, -1, {}))
        return false;
    window_.processTxQueue();
    return true;
}

int WindowApiStation::submode() const
{
    return window_.m_nSubMode;
}

void WindowApiStation::setSubmode(int submode)
{
    auto const& ui = *window_.ui;
    QMap<int, QAction*> const actions{{Varicode::Normal, ui.actionModeVELOXNormal},
                                      {Varicode::Fast, ui.actionModeVELOXFast},
                                      {Varicode::Turbo, ui.actionModeVELOXTurbo},
                                      {Varicode::Slow, ui.actionModeVELOXSlow},
                                      {Varicode::Ultra, ui.actionModeVELOXUltra}};
    if (auto* action = actions.value(submode))
        action->setChecked(true);
    window_.setupVELOX();
}

bool WindowApiStation::canSendHeartbeat() const
{
    return window_.canCurrentModeSendHeartbeat();
}

