#pragma once

#include <QObject>

#include <functional>

class ApplicationContext;
class QMenu;
class QPushButton;
class QWidget;

// The Control menu's submenus, which the heartbeat and CQ buttons and the
// dial's label show too: the frequencies to tune to, and the heartbeat and CQ
// timers with their repeat intervals. Built anew from the station and the
// settings each time one opens. GUI thread.
class ControlMenus : public QObject
{
    Q_OBJECT

public:
    // The heartbeat and CQ buttons and their repeat intervals in minutes (0:
    // no repetition), which are the beacon sender's.
    struct Beacon
    {
        QPushButton* button;
        int& interval;
        std::function<void()> sendNow;
    };

    // `window` is the parent of the dialogs the entries open.
    ControlMenus(ApplicationContext const& context, QWidget& window, Beacon heartbeat, Beacon cq,
                 QObject* parent = nullptr);

    // A custom frequency, then the settings' frequencies by frequency, each
    // with its band.
    void buildFrequencyMenu(QMenu* menu) const;
    void buildHeartbeatMenu(QMenu* menu) const;
    void buildCQMenu(QMenu* menu) const;

private:
    // The repeat choices of a button: choosing one restarts its loop with the
    // new interval; "Custom" asks for the minutes.
    void buildRepeatMenu(QMenu* menu, Beacon const& beacon, bool isLowInterval) const;

    ApplicationContext const& context_;
    QWidget& window_;
    Beacon heartbeat_;
    Beacon cq_;
};
