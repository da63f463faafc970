// The message engine's slots of the main window: decode scheduling, the GUI
// tick, the transmit queue and period timing, tuning, the idle watchdog and the
// compose and message buttons. The engine's controllers fill them in; until
// then the GUI tick passes on a changed transmit delay, keeps the clock, the
// period bar and the callsign label going and drains the received frames and
// messages, and the buttons only keep their looks.

#include "app/UI_Constructor.h"

#include "base/DriftingDateTime.h"
#include "modem/VeloxSubmode.h"
#include "ui_UI_Constructor.h"
#include "widgets/StatusBarWidgets.h"

#include <QLabel>

void UI_Constructor::guiUpdate()
{
    m_TRperiod = VELOX::Submode::period(m_nSubMode);
    applyTxDelay(false);
    qint64 const now = driftedCurrentMSecsSinceEpoch();
    qint64 const second = now / 1000;
    if (second != m_lastGuiSecond) {
        m_lastGuiSecond = second;
        updateClockUI(QDateTime::fromMSecsSinceEpoch(now, Qt::UTC));
        m_statusBarWidgets->setPeriodProgress(m_monitoring || m_transmitting, now, m_TRperiod);
        auto const callsign = m_config.my_callsign();
        auto const grid = m_config.my_grid();
        ui->labCallsign->setText(m_config.use_dynamic_grid() && !grid.isEmpty()
                                     ? QString{"%1 - %2"}.arg(callsign, grid)
                                     : callsign);

        // Received activity is due in the first two seconds of a period, or
        // when frames wait; while sending, only in the period's first second.
        bool const periodStart = second % m_TRperiod == 0;
        bool const activityDue = periodStart || (second - 1) % m_TRperiod == 0 ||
                                 !m_receivedActivity.rxActivityQueue.isEmpty();
        if (activityDue && (periodStart || !m_transmitting)) {
            processRxActivity();
            processBufferedActivity();
        }
    }
    // On to the next 100 ms boundary of the drift-corrected clock.
    m_guiTimer.start(int(100 - driftedCurrentMSecsSinceEpoch() % 100));
}

void UI_Constructor::on_the_minute()
{
    m_minuteTimer.start(60000 + ms_minute_error());
    m_idleTracker.minutePassed();
}

QDateTime UI_Constructor::nextTransmitCycle() const
{
    qint64 const period = qint64{m_TRperiod} * 1000;
    qint64 const now = driftedCurrentMSecsSinceEpoch();
    return QDateTime::fromMSecsSinceEpoch((now / period + 1) * period, Qt::UTC);
}

bool UI_Constructor::ensureCallsignSet(bool alert)
{
    bool const haveCallsign = !m_config.my_callsign().trimmed().isEmpty();
    bool const haveGrid = !m_config.my_grid().trimmed().isEmpty();
    if (haveCallsign && haveGrid)
        return true;
    if (alert)
        VELOXMessageBox::warning_message(
            this, haveCallsign ? tr("Please enter your grid locator in the settings.")
                               : tr("Please enter your callsign in the settings."));
    openSettings(0);
    return false;
}

bool UI_Constructor::ensureCanTransmit() const
{
    return ui->monitorTxButton->isChecked();
}

bool UI_Constructor::messageBeingReceived() const
{
    return false;
}

void UI_Constructor::decodeBusy(bool busy)
{
    m_decoderBusy = busy;
    if (busy)
        m_statusBarWidgets->statusLabel()->setText(tr("Decoding"));
    statusUpdate();
}

void UI_Constructor::on_monitorButton_toggled(bool)
{
    resetPushButtonToggleText(ui->monitorButton);
}

void UI_Constructor::on_monitorTxButton_toggled(bool checked)
{
    resetPushButtonToggleText(ui->monitorTxButton);
    if (!checked)
        on_stopTxButton_clicked();
}

void UI_Constructor::on_tuneButton_toggled(bool)
{
    resetPushButtonToggleText(ui->tuneButton);
}

void UI_Constructor::on_spotButton_toggled(bool)
{
    resetPushButtonToggleText(ui->spotButton);
}

void UI_Constructor::enqueueMessage(int, QString, int, Callback) {}

void UI_Constructor::stopTx() {}

void UI_Constructor::stopTx2() {}

void UI_Constructor::end_tuning() {}

void UI_Constructor::toggleTx(bool) {}

void UI_Constructor::sendCQ(bool) {}

void UI_Constructor::sendHB() {}

void UI_Constructor::tx_watchdog(bool) {}

void UI_Constructor::updateTxButtonDisplay() {}

void UI_Constructor::updateTextStatsDisplay(QString const&, int) {}

void UI_Constructor::updateTextDisplay()
{
    // The frame count of the compose text runs 100 ms after its last change.
    if (m_composeFrameCount.composeTextChanged()) {
        m_refreshTextTimer.start(100);
        m_composeFrameCount.clearComposeTextChanged();
    }
}

void UI_Constructor::updateButtonDisplay() {}

void UI_Constructor::updateHBButtonDisplay() {}

void UI_Constructor::buildHeartbeatMenu(QMenu*) {}

void UI_Constructor::buildCQMenu(QMenu*) {}

void UI_Constructor::on_stopTxButton_clicked() {}

void UI_Constructor::on_tuneButton_clicked(bool) {}

void UI_Constructor::on_startTxButton_toggled(bool) {}

void UI_Constructor::on_hbMacroButton_toggled(bool) {}

void UI_Constructor::on_hbMacroButton_clicked() {}

void UI_Constructor::on_cqMacroButton_toggled(bool) {}

void UI_Constructor::on_cqMacroButton_clicked() {}

void UI_Constructor::on_replyMacroButton_clicked() {}

void UI_Constructor::on_snrMacroButton_clicked() {}

void UI_Constructor::on_infoMacroButton_clicked() {}

void UI_Constructor::on_statusMacroButton_clicked() {}

void UI_Constructor::on_macrosMacroButton_pressed() {}

void UI_Constructor::on_queryButton_pressed() {}

void UI_Constructor::on_deselectButton_pressed() {}
