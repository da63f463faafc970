#pragma once

#include "base/SubmodeType.h"
#include "base/TwoPhaseSignal.h"

#include <QDateTime>
#include <QString>
#include <QTimer>

// Repeats a transmission (a CQ call or a heartbeat) once per loop period: fires
// triggerTxNow a transmit delay ahead of a period boundary of the submode on the
// drift-corrected clock, and keeps the schedule when drift, submode or delay change.
class TxLoop : public TwoPhaseSignal
{
    Q_OBJECT

public:
    static constexpr qint64 MAX_TX_DELAY_MS = 1000;

    explicit TxLoop(const QString& name);
    ~TxLoop() override;

    bool isActive() const { return m_active; }
    QDateTime nextActivity() const { return m_nextActivity; }

signals:
    void triggerTxNow() const;
    void nextActivityChanged(const QDateTime& nextActivity) const;
    void canceled() const;

public slots:
    void onPlumbingCompleted() const override;
    void onDriftChange(qint64 new_drift);
    // A submode whose period does not divide the loop period is refused with a
    // logged warning; the loop keeps its submode and schedule.
    void onModeChange(Varicode::SubmodeType new_submode);
    // Throws std::invalid_argument for a delay outside 0 to MAX_TX_DELAY_MS.
    void onTxDelayChange(qint64 tx_delay_ms);
    // Starts or restarts the schedule; the period must be a whole multiple of the
    // submode's period, so that every transmission starts on a period boundary.
    // Any other period is refused with a logged warning, the schedule unchanged.
    void onTxLoopPeriodChangeStart(qint64 loop_period_ms);
    void onLoopCancel();

private slots:
    void onTimer();

private:
    qint64 modePeriodMs(int submode) const;

    QString m_name;
    QDateTime m_nextActivity;
    qint64 m_txDelayMs = 100;
    QTimer m_timer;
    Varicode::SubmodeType m_submode = Varicode::Slow;
    bool m_active = false;
    qint64 m_loopPeriodMs = 600'000;
};
