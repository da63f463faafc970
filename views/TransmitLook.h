#pragma once

#include <QObject>

#include <functional>

class ApplicationContext;
class SignalMeter;
class StatusBarWidgets;
class TxControls;
class TxFrameQueue;
class QWidget;

// How the window looks while the station transmits and after it: the signal
// meter rests and, while receiving, the waterfall pauses and receiving stops
// until the transmission ends; then both resume and the state label clears,
// unless it shows the idle timeout. When the transmit controls' idle watchdog
// fires, the state label says "Idle timeout", automatic replies, heartbeats
// and CQ go off and the frame queue empties; the operator is told in a box,
// and once it is closed the switches come back as they were and the watchdog
// is cleared. The switches are the station model's, which the form's controls
// show. GUI thread only.
class TransmitLook : public QObject
{
    Q_OBJECT

public:
    struct Parts
    {
        StatusBarWidgets& statusBar;
        SignalMeter& meter;
        TxFrameQueue& frameQueue;
        TxControls& txControls;
    };
    // `monitor` switches receiving on or off; `pauseWaterfall` pauses the
    // waterfall, or lets it run again.
    struct Hooks
    {
        std::function<void(bool on)> monitor;
        std::function<void(bool paused)> pauseWaterfall;
    };

    // The idle box is shown over `parent`.
    TransmitLook(ApplicationContext const& context, Parts parts, Hooks hooks, QWidget* parent);

    void showTransmitting();
    void showReceivingAgain();
    void showIdleTimeout(int limitMinutes);

private:
    ApplicationContext const& context_;
    Parts parts_;
    Hooks hooks_;
    QWidget* parent_;
};
