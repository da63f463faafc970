/*
 * Schedules repeated transmissions on a single-shot precise timer against the drift-corrected
 * clock. onTxLoopPeriodChangeStart arms the first slot. Each onTimer firing advances
 * m_nextActivity by one loop period, re-arms the timer and emits triggerTxNow. Every timer start
 * aims at m_txDelayMs before the slot. Drift, submode and delay changes either re-arm the timer
 * for the same slot or restart the schedule from the current time.
 */
#include "modem/TxLoop.h"

#include "base/DriftingDateTime.h"
#include "modem/VeloxSubmode.h"

#include <QLoggingCategory>

#include <boost/format.hpp>

#include <stdexcept>

Q_LOGGING_CATEGORY(txloop_velox, "txloop.velox", QtWarningMsg)

namespace {

QDateTime utc(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

} // namespace

TxLoop::TxLoop(const QString& name)
    : m_name(name), m_nextActivity(driftedCurrentDateTimeUtc()), m_timer(this)
{
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &TxLoop::onTimer);
}

TxLoop::~TxLoop()
{
    // Cancelling here means listeners get canceled() when the loop is destroyed while still
    // active.
    onLoopCancel();
    qCDebug(txloop_velox) << m_name << "Destruction of TX loop";
}

qint64 TxLoop::modePeriodMs(int submode) const
{
    return qint64{VELOX::Submode::period(submode)} * 1000;
}

void TxLoop::onTxLoopPeriodChangeStart(qint64 loop_period_ms)
{
    const qint64 modePeriod = modePeriodMs(m_submode);
    // A positive period shorter than the submode period also leaves a remainder, so it is refused
    // too.
    if (loop_period_ms <= 0 || loop_period_ms % modePeriod != 0) {
        // A slot driven by a signal must not throw: refuse and keep the schedule.
        qCWarning(txloop_velox).noquote()
            << m_name
            << QString::fromStdString((boost::format("Tx loop period of %1%ms is not a whole "
                                                     "multiple of the submode period of %2%ms.") %
                                       loop_period_ms % modePeriod)
                                          .str());
        return;
    }

    m_timer.stop();
    m_loopPeriodMs = loop_period_ms;
    const qint64 now = driftedCurrentMSecsSinceEpoch();
    // Rounds now plus one loop period up to the next submode boundary, so the first slot is at
    // least one loop period away. Example: with now at 100,000 ms, a loop of 60,000 and a submode
    // of 15,000, 174,999 / 15,000 = 11, so the slot is at 165,000.
    const qint64 next = (now + m_loopPeriodMs + modePeriod - 1) / modePeriod * modePeriod;
    // Listeners are told only when the loop was idle or the slot moved.
    const bool changed = !m_active || next != m_nextActivity.toMSecsSinceEpoch();
    m_active = true;
    m_nextActivity = utc(next);
    // Continuing the example with the default 100 ms delay, the timer fires 64,900 ms from now.
    const qint64 wake = next - (now + m_txDelayMs);
    m_timer.start(int(wake));

    qCDebug(txloop_velox) << m_name << "Active tx loop, transmission to start at" << m_nextActivity
                          << (changed ? "newly scheduled, so telling all who want to know."
                                      : "but this is nothing new.")
                          << "Need to become busy in" << wake << "ms for tx_delay_ms" << m_txDelayMs
                          << "loop_period_ms" << m_loopPeriodMs << "mode_period_ms" << modePeriod;
    if (changed)
        emit nextActivityChanged(m_nextActivity);
}

void TxLoop::onTimer()
{
    m_timer.stop();
    if (!m_active) {
        qCDebug(txloop_velox) << m_name << "timer triggered, but loop is inactive, so ignoring.";
        return;
    }
    const qint64 modePeriod = modePeriodMs(m_submode);
    const qint64 now = driftedCurrentMSecsSinceEpoch();
    const qint64 planned = m_nextActivity.toMSecsSinceEpoch() + m_loopPeriodMs;
    // Any remainder is removed by moving the slot earlier, so it lands on a submode boundary.
    const qint64 offGrid = planned % modePeriod;
    if (offGrid != 0)
        qCWarning(txloop_velox) << m_name << "in onTimer callback, next activity planned for"
                                << utc(planned) << "did not fit mode_period of" << modePeriod
                                << "ms, so moving" << offGrid << "towards the past";
    qint64 next = planned - offGrid;
    // When the wake time has already passed, whole loop periods are skipped until it lies ahead.
    // Example: with next at 165,000, now at 300,000, a loop of 60,000 and a delay of 100, (300,100
    // − 165,000) / 60,000 = 2. So 180,000 is added and next becomes 345,000.
    if (next - m_txDelayMs < now) {
        const qint64 periods = (now + m_txDelayMs - next) / m_loopPeriodMs;
        const qint64 shift = m_loopPeriodMs * (periods + 1);
        qCWarning(txloop_velox) << m_name << "next activity planned for" << utc(next)
                                << "minus tx_delay of " << m_txDelayMs
                                << "ms has been found to be in the past, re-scheduling" << shift
                                << "ms into the future";
        next += shift;
    }
    m_nextActivity = utc(next);
    const qint64 delay = next - (now + m_txDelayMs);
    qCDebug(txloop_velox) << m_name << "triggers TX, and also plans future signal to happen at"
                          << m_nextActivity << ". Taking into account TX delay" << m_txDelayMs
                          << "ms, the timer is to wake us in" << delay << "ms";
    // The timer and nextActivity are updated before triggerTxNow, so handlers of that signal
    // already see the following slot.
    m_timer.start(int(delay));
    emit nextActivityChanged(m_nextActivity);
    emit triggerTxNow();
}

void TxLoop::onDriftChange(qint64)
{
    if (!m_active)
        return;
    m_timer.stop();
    const QDateTime now = driftedCurrentDateTimeUtc();
    const QDateTime wake = m_nextActivity.addMSecs(-m_txDelayMs);
    // If the wake time is still ahead and less than one loop period away, only the timer delay is
    // corrected. Otherwise the restart places the first slot at least one loop period from now.
    if (now < wake && wake < now.addMSecs(m_loopPeriodMs)) {
        const qint64 delay = now.msecsTo(wake);
        qCDebug(txloop_velox) << m_name << "Small drift change, pushing PTT in" << delay << "ms";
        m_timer.start(int(delay));
        return;
    }
    qCDebug(txloop_velox)
        << m_name
        << "After big drift change, need to restart transmission schedule from square one.";
    onTxLoopPeriodChangeStart(m_loopPeriodMs);
}

void TxLoop::onModeChange(Varicode::SubmodeType new_submode)
{
    if (new_submode == m_submode)
        return;
    qCDebug(txloop_velox) << m_name << "Submode change from" << VELOX::Submode::name(m_submode)
                          << "to" << VELOX::Submode::name(new_submode)
                          << ", restarting transmission schedule from square one.";
    const qint64 modePeriod = modePeriodMs(new_submode);
    // The check uses the new submode before storing it, so a refused change leaves everything as
    // it was. m_submode is set first because the restart reads it.
    if (m_loopPeriodMs < modePeriod || m_loopPeriodMs % modePeriod != 0) {
        qCWarning(txloop_velox).noquote()
            << m_name
            << QString::fromStdString(
                   (boost::format(
                        "Submode period of %1%ms does not fit tx schedule period of %2%ms.") %
                    modePeriod % m_loopPeriodMs)
                       .str());
        return;
    }
    m_submode = new_submode;
    // An idle loop only stores the submode for its next start.
    if (m_active)
        onTxLoopPeriodChangeStart(m_loopPeriodMs);
}

void TxLoop::onTxDelayChange(qint64 tx_delay_ms)
{
    qCDebug(txloop_velox) << m_name << "TX delay change from" << m_txDelayMs << "to" << tx_delay_ms;
    // Both range checks come before any change, so a throw leaves the delay and schedule
    // untouched.
    if (tx_delay_ms > MAX_TX_DELAY_MS)
        throw std::invalid_argument(
            (boost::format("Unreasonably long tx delay of %1%ms not acceptable, max is %2%.") %
             tx_delay_ms % MAX_TX_DELAY_MS)
                .str());
    if (tx_delay_ms < 0)
        throw std::invalid_argument(
            (boost::format("Negative tx delay of %1%ms not acceptable.") % tx_delay_ms).str());
    if (tx_delay_ms == m_txDelayMs)
        return;
    m_txDelayMs = tx_delay_ms;
    if (m_active)
        onTxLoopPeriodChangeStart(m_loopPeriodMs);
}

void TxLoop::onLoopCancel()
{
    if (!m_active) {
        qCDebug(txloop_velox) << m_name
                              << "I've been asked to cancel activity, but I was idle anyway.";
        return;
    }
    // With m_active cleared first, a timeout already queued returns early in onTimer.
    m_active = false;
    m_timer.stop();
    qCDebug(txloop_velox) << m_name
                          << "Canceling scheduled TX activity (and telling all who want to know).";
    emit canceled();
}

void TxLoop::onPlumbingCompleted() const
{
    // Emits the current state whether or not it changed, so receivers connected later still learn
    // it.
    if (m_active) {
        qCDebug(txloop_velox) << m_name
                              << "Internal signal plumbing completed. Telling all who want to know "
                                 "that the next transmission has been scheduled to occur at"
                              << m_nextActivity;
        emit nextActivityChanged(m_nextActivity);
    } else {
        qCDebug(txloop_velox) << m_name
                              << "Internal signal plumbing completed.  Telling all who want to "
                                 "know I'm idle with not transmission planned.";
        emit canceled();
    }
}
