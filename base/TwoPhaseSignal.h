#pragma once

#include <QObject>

// Base for objects that announce their initial state only once every signal
// connection that concerns them exists: the owner makes its connections, then
// calls onPlumbingCompleted() and the object emits what describes its state.
class TwoPhaseSignal : public QObject
{
    Q_OBJECT

public:
    TwoPhaseSignal() : QObject(nullptr) {}
    ~TwoPhaseSignal() override = default;

public slots:
    virtual void onPlumbingCompleted() const = 0;
};
