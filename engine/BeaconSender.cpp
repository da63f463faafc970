/*
 * Builds the beacon texts from the settings and drives two TxLoop objects, one for heartbeats and
 * one for CQ, from the button toggles, using the stored intervals in minutes. Captions compare
 * each loop's next activity with the drift-corrected clock. The repeat menus come from a fixed
 * list filtered by the kind of interval.
 */
#include "engine/BeaconSender.h"

#include "base/DriftingDateTime.h"
#include "engine/ApplicationContext.h"
#include "engine/EngineLogging.h"
#include "modem/TxLoop.h"
#include "settings/Configuration.h"

#include <QLoggingCategory>

#include <cmath>

namespace {

constexpr qint64 msPerMinute = 60'000;

} // namespace

BeaconSender::BeaconSender(ApplicationContext const& context, TxLoop& hbLoop, TxLoop& cqLoop)
    : context_{context}, hbLoop_{hbLoop}, cqLoop_{cqLoop}
{
}

BeaconSender::Queued BeaconSender::heartbeat(int audioOffset, FreeOffset const& freeOffset) const
{
    auto const& config = context_.configuration();
    // The parts are joined by blanks and trimmed, so an empty grid leaves no trailing blank.
    auto const text = QStringList{QStringLiteral("%1:").arg(config.stored().my_callsign()),
                                  "HEARTBEAT", config.my_grid().left(4)}
                          .join(' ')
                          .trimmed();
    if (audioOffset <= 1000)
        return {text, audioOffset};
    // freeOffset is called only above 1000 Hz with heartbeats anywhere off; its raster is 50 Hz.
    return {text, config.stored().heartbeat_anywhere() ? -1 : freeOffset(500, 1000, 50)};
}

int BeaconSender::heartbeatAckOffset(FreeOffset const& freeOffset) const
{
    return context_.configuration().stored().heartbeat_anywhere() ? -1 : freeOffset(500, 1000, 50);
}

QString BeaconSender::cqText() const
{
    auto const& config = context_.configuration();
    auto const text = config.cq_message();
    if (!text.isEmpty())
        return text;
    // With an empty grid the trailing blank is trimmed, leaving "CQ CQ CQ".
    return QStringLiteral("CQ CQ CQ %1").arg(config.my_grid().left(4)).trimmed();
}

void BeaconSender::cancelLoopsForSingleCq()
{
    if (cqLoop_.isActive()) {
        qCDebug(mainwindow_velox) << "Cancel CQ loop on single-shot CQ";
        cqLoop_.onLoopCancel();
    }
    if (hbLoop_.isActive()) {
        qCDebug(mainwindow_velox) << "Cancel HB loop on single-shot CQ";
        hbLoop_.onLoopCancel();
    }
}

bool BeaconSender::hbToggled(bool checked)
{
    if (checked) {
        if (hbInterval_ == 0) {
            qCDebug(mainwindow_velox) << "Sending single HB from on_hbMacroButton_toggled()";
            // With interval 0, any running loop is cancelled and the caller sends the single
            // heartbeat.
            hbLoop_.onLoopCancel();
            return true;
        }
        if (!hbLoop_.isActive()) {
            qCDebug(mainwindow_velox) << "Starting HB loop from on_hbMacroButton_toggled()";
            // Minutes are converted to milliseconds: 10 gives 600000 ms.
            hbLoop_.onTxLoopPeriodChangeStart(hbInterval_ * msPerMinute);
        }
    } else if (hbLoop_.isActive()) {
        qCDebug(mainwindow_velox) << "Stopping HB loop from on_hbMacroButton_toggled()";
        hbLoop_.onLoopCancel();
    }
    return false;
}

bool BeaconSender::cqToggled(bool checked)
{
    if (checked) {
        if (cqInterval_ == 0) {
            qCDebug(mainwindow_velox) << "Sending single CQ from on_cqMacroButton_toggled()";
            cqLoop_.onLoopCancel();
            return true;
        }
        qCDebug(mainwindow_velox) << "Starting CQ loop from on_cqMacroButton_toggled()";
        // There is no isActive check here, so a running loop is started again with cqInterval_.
        cqLoop_.onTxLoopPeriodChangeStart(cqInterval_ * msPerMinute);
    } else if (cqLoop_.isActive()) {
        qCDebug(mainwindow_velox) << "Stopping CQ loop from on_cqMacroButton_toggled()";
        cqLoop_.onLoopCancel();
    }
    return false;
}

QString BeaconSender::hbCaption(bool repliesWanted) const
{
    QString const base = repliesWanted ? QStringLiteral("HB + ACK") : QStringLiteral("HB");
    if (!hbLoop_.isActive())
        return base;
    return loopCaption(base, hbLoop_.nextActivity(), driftedCurrentDateTimeUtc());
}

QString BeaconSender::cqCaption() const
{
    if (!cqLoop_.isActive())
        return QStringLiteral("CQ");
    return loopCaption(QStringLiteral("CQ"), cqLoop_.nextActivity(), driftedCurrentDateTimeUtc());
}

QString BeaconSender::loopCaption(QString const& base, QDateTime const& nextActivity,
                                  QDateTime const& now)
{
    // Milliseconds to the next activity, rounded to whole seconds: 4500 ms gives 5, and 400 ms
    // gives 0 and so "now".
    auto const seconds = std::lround(double(now.msecsTo(nextActivity)) / 1000.0);
    if (seconds <= 0)
        return QStringLiteral("%1 (now)").arg(base);
    return QStringLiteral("%1 (%2)").arg(base).arg(seconds);
}

QString BeaconSender::customRepeatCaption(int minutes)
{
    return QStringLiteral("Repeat every %1 minutes (Custom Interval)").arg(minutes);
}

QList<BeaconSender::RepeatChoice> BeaconSender::repeatChoices(bool isLowInterval, int interval)
{
    QList<RepeatChoice> choices{
        {"On demand / do not repeat", 0}, {"Repeat every 1 minute", 1},
        {"Repeat every 5 minutes", 5},    {"Repeat every 10 minutes", 10},
        {"Repeat every 15 minutes", 15},  {"Repeat every 30 minutes", 30},
        {"Repeat every 60 minutes", 60},  {"Repeat every N minutes (Custom Interval)", -1}};
    // The CQ menu offers the short intervals, the heartbeat menu the long ones.
    auto const dropped = isLowInterval ? QList<int>{30, 60} : QList<int>{1, 5};
    // Of the eight entries, the CQ menu keeps 0, 1, 5, 10, 15 and custom, and the heartbeat menu
    // keeps 0, 10, 15, 30, 60 and custom.
    choices.removeIf([&](RepeatChoice const& c) { return dropped.contains(c.minutes); });

    bool matched = false;
    // An interval of -1 matches the custom entry itself, which then keeps its generic caption.
    for (auto& choice : choices)
        if (choice.minutes == interval)
            matched = choice.checked = true;
    // When nothing matches, for example 7, or 60 in the CQ menu, the last (custom) entry is
    // checked and captioned with that number, as in "Repeat every 7 minutes (Custom Interval)".
    if (!matched) {
        choices.back().checked = true;
        choices.back().caption = customRepeatCaption(interval);
    }
    return choices;
}
