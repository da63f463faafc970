#pragma once

#include "base/Radio.h"

#include <QObject>

class ApplicationContext;
class BandHop;
class QWidget;

// Band hopping's side that the operator sees. The settings arm it again: an
// edit of the schedule, or automatic band switching turned on. When the
// station clock finds a scheduled frequency due, the operator is asked in a box
// that counts down from 30 seconds; its OK, pressed by the operator or by the
// count, makes the hop, its Cancel leaves the dial. GUI thread only.
class BandHopQuestion : public QObject
{
    Q_OBJECT

public:
    // The boxes are shown over `parent`.
    BandHopQuestion(ApplicationContext const& context, BandHop& bandHop, QWidget* parent);

    static constexpr int countdownSeconds = 30;

    // Asks whether to hop to `frequency`, without waiting for the answer.
    void ask(Radio::Frequency frequency);

private:
    // The hop is made: band hopping notes it and the station retunes.
    void hop(Radio::Frequency frequency);

    ApplicationContext const& context_;
    BandHop& bandHop_;
    QWidget* parent_;
};
