// The waterfall panel's spectrum intake, draw timer and period labels, and its
// clock-drift controls.

#include "waterfall/WideGraph.h"

#include "ui_WideGraph.h"

#include "base/DriftingDateTime.h"

#include <QElapsedTimer>
#include <QLoggingCategory>

#include <algorithm>
#include <climits>
#include <cmath>

// Only declares the category; qCDebug in onDriftChanged logs through it.
Q_DECLARE_LOGGING_CATEGORY(widegraph_velox)

void WideGraph::dataSink(Spectrum const& spectrum, float df)
{
    // The averaging count, bins per pixel and start frequency are those in force when the spectrum
    // arrives, not when it is drawn.
    m_intake.add(spectrum, df, m_waterfallAvg, ui->widePlot->binsPerPixel(),
                 ui->widePlot->startFreq());
}

void WideGraph::setPeriod(int seconds)
{
    // Zero or less is refused, because draw_tick and the drift buttons take the second modulo
    // m_period.
    if (seconds <= 0)
        return; // the second within the period is taken modulo the period
    m_period = seconds;
    // Periods under a minute show seconds in the time label: 15 gives "hh:mm:ss", and 120 gives
    // "hh:mm".
    m_timeFormat = seconds < 60 ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm");
}

void WideGraph::setBand(QString const& band)
{
    m_bandLabel = QStringLiteral("    ") + band;
}

// The interval is average × 1000 / (pixelRatio × fps), with fps clamped to 1–100, minus the time
// already spent drawing. At 4 fps, a ratio of 1 and an average of 1, the interval is 250 ms, so
// after 30 ms of drawing the delay is 220 ms. A ratio of 2 halves the interval to 125 ms. An
// overrun gives 0.
int WideGraph::drawTickDelay(int fps, qreal pixelRatio, int average, qint64 elapsedMs)
{
    auto const rate = std::clamp(fps, 1, 100);
    double const interval = std::trunc(average * (1000.0 / (pixelRatio * rate)));
    double const delay = interval - static_cast<double>(elapsedMs);
    return delay > 0 ? static_cast<int>(std::min(delay, double{INT_MAX})) : 0;
}

void WideGraph::draw_tick()
{
    QElapsedTimer elapsed;
    elapsed.start();
    auto const fps = ui->fpsSpinBox->value();
    auto const ratio = devicePixelRatioF();
    auto const average = m_waterfallAvg;

    if (!m_paused) {
        m_intake.drawNewest([this](SpectrumIntake::Line const& line, WF::SinkFlags flags) {
            auto const now = driftedCurrentDateTimeUtc();
            auto const second = now.time().msecsSinceStartOfDay() / 1000 % m_period;
            // When the second within the period falls back, a new period has begun, so a line with
            // the time and band is drawn first. With a 15 s period, going from 14 to 0 draws the
            // label.
            if (second < m_lastPeriodSecond)
                ui->widePlot->drawLine(now.toString(m_timeFormat) + m_bandLabel);
            m_lastPeriodSecond = second;
            ui->widePlot->drawData(line, flags);
        });
    }
    // Drawing time is measured from the start of the tick, so the next tick is spaced from the
    // start of this one.
    m_drawTimer.start(drawTickDelay(fps, ratio, average, elapsed.elapsed()));
}

int WideGraph::secondOfMinute() const
{
    return DriftingDateTimeSingleton::currentDateTimeUtc().time().second();
}

void WideGraph::on_driftSyncMinuteButton_clicked()
{
    auto const s = secondOfMinute();
    // Moves the clock by the shortest step to the minute boundary: second 10 gives -10000 ms, and
    // second 45 gives +15000 ms.
    emit want_new_drift(s < 30 ? -s * 1000LL : (60 - s) * 1000LL);
}

void WideGraph::on_driftSyncButton_clicked()
{
    // With a 15 s period at second 47, q is 2, so the drift is 13000 ms. The End button below
    // gives 2 s less, 11000 ms.
    auto const q = secondOfMinute() % m_period;
    emit want_new_drift((m_period - q) * 1000LL);
}

void WideGraph::on_driftSyncEndButton_clicked()
{
    auto const q = secondOfMinute() % m_period;
    emit want_new_drift((m_period - q - 2) * 1000LL);
}

void WideGraph::on_driftSyncResetButton_clicked()
{
    emit want_new_drift(0);
}

void WideGraph::on_driftSpinBox_valueChanged(int drift)
{
    // When onDriftChanged writes the drift already in force, this comparison stops it from being
    // requested again.
    if (drift != DriftingDateTimeSingleton::getSingleton()->drift())
        emit want_new_drift(drift);
}

void WideGraph::onDriftChanged(qint64 drift_ms)
{
    auto const computer = DriftingDateTimeSingleton::currentDateTimeUtc();
    qCDebug(widegraph_velox) << "Incoming new drift milliseconds:" << drift_ms
                             << ", computer clock time:" << computer << ", drifted time:"
                             << computer.addMSecs(
                                    DriftingDateTimeSingleton::getSingleton()->drift());
    // The drift is clamped to the int range the spin box holds. This setValue reaches
    // on_driftSpinBox_valueChanged, and there it matches the drift in force.
    if (drift_ms != ui->driftSpinBox->value())
        ui->driftSpinBox->setValue(
            static_cast<int>(std::clamp<qint64>(drift_ms, INT_MIN, INT_MAX)));
}

bool WideGraph::isAutoSyncEnabled() const
{
    // Auto sync runs while the button is checked, unless auto-stop is on and no decodes are left
    // to count.
    return ui->autoDriftButton->isChecked() &&
           (!ui->autoDriftAutoStopCheckBox->isChecked() || m_autoSyncDecodesLeft > 0);
}

bool WideGraph::shouldAutoSyncSubmode(int submode) const
{
    // Only submodes 0 and 4 are auto-synced.
    return (submode == 0 || submode == 4) && isAutoSyncEnabled();
}

void WideGraph::on_autoDriftButton_toggled(bool on)
{
    // The countdown is loaded from the spin box when auto sync starts. The box stays disabled
    // while it runs, so the count cannot change mid-run.
    m_autoSyncDecodesLeft = on ? ui->autoDriftStopSpinBox->value() : 0;
    auto caption = ui->autoDriftButton->text();
    // Drops any bracketed suffix, such as a count, before swapping Start and Stop in the caption.
    if (auto const bracket = caption.indexOf('('); bracket >= 0)
        caption.truncate(bracket);
    caption = caption.trimmed();
    if (on)
        caption.replace(QStringLiteral("Start"), QStringLiteral("Stop"));
    else
        caption.replace(QStringLiteral("Stop"), QStringLiteral("Start"));
    ui->autoDriftButton->setText(caption);
    ui->autoDriftStopSpinBox->setEnabled(!on);
}

void WideGraph::notifyDriftedSignalsDecoded(int decodes)
{
    m_autoSyncDecodesLeft -= decodes;
    // Unchecking the button runs on_autoDriftButton_toggled(false), which zeroes the count and
    // restores the Start caption.
    if (ui->autoDriftAutoStopCheckBox->isChecked() && m_autoSyncDecodesLeft <= 0)
        ui->autoDriftButton->setChecked(false);
}
