#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>

class QTimer;
class TxMessageQueue;

// Holds automatic replies for the operator's consent while autoreply
// confirmation is on. Each request becomes a pending confirmation with an id
// (0, 1, 2, ... for the life of the object) and an expiry timer; the window
// shows a question box for it and reports the answer. The reply is queued only
// when the operator presses Yes or an API client accepts it, as the automatic
// answer it is (it goes stale in the queue as any other); otherwise it is
// dropped with its hooks unrun. Whoever settles a confirmation first wins; a
// later answer for the same id changes nothing. GUI thread only, except that
// confirmThenEnqueueMessage may be called from any thread.
class AutoreplyConfirmation : public QObject
{
    Q_OBJECT

public:
    using Callback = std::function<void()>;

    explicit AutoreplyConfirmation(TxMessageQueue& queue, QObject* parent = nullptr);

    // Starts a confirmation that expires after `timeoutSeconds`. The hooks go
    // to the transmit queue with the message once it is accepted.
    void confirmThenEnqueueMessage(int timeoutSeconds, int priority, QString message, int offset,
                                   Callback callback, Callback onAir = {});

    bool isPending(int id) const { return pending_.contains(id); }
    // The text waiting under `id`; empty when nothing is pending there.
    QString message(int id) const { return pending_.value(id).message; }

    // The question box of `id` finished; `yes` when its Yes button was pressed.
    void boxFinished(int id, bool yes);
    // The expiry timer of `id` ran out.
    void expire(int id);
    // An API client's answer. False when nothing was pending under `id`. The
    // box stays open; its later answer finds nothing pending.
    bool respond(int id, bool accepted);

signals:
    // The window shows the question box for `id`, counting down from
    // `timeoutSeconds`.
    void confirmationRequested(int id, QString message, int timeoutSeconds);
    // The confirmation expired on its timer: the window closes its box.
    void confirmationExpired(int id);
    // A JSON API event about a confirmation (type, value, params).
    void networkEvent(QString type, QString value, QMap<QString, QVariant> params);

private:
    struct Pending
    {
        int priority;
        QString message;
        int offset;
        Callback callback;
        Callback onAir;
        QTimer* timer;
    };

    void request(int timeoutSeconds, int priority, QString message, int offset, Callback callback,
                 Callback onAir);
    Pending take(int id);
    void enqueue(Pending const& pending);

    TxMessageQueue& queue_;
    QMap<int, Pending> pending_;
    int nextId_ = 0;
};
