#pragma once

// What the window does with a rig failure. The first failure after start, and
// the first after each answer of the operator, only reopens the rig; the next
// one asks the operator. A failure that arrives while the operator is still
// being asked is not put to the operator a second time.
class RigFailurePolicy
{
public:
    enum class Action { ReopenSilently, AskOperator, AlreadyAsking };

    Action failed()
    {
        if (asking_)
            return Action::AlreadyAsking;
        if (retrySilently_) {
            retrySilently_ = false;
            return Action::ReopenSilently;
        }
        asking_ = true;
        return Action::AskOperator;
    }

    // The operator answered (or closed the question).
    void answered()
    {
        asking_ = false;
        retrySilently_ = true;
    }

private:
    bool retrySilently_ = true;
    bool asking_ = false;
};
