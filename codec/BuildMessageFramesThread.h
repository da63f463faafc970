#pragma once

// Builds the frames of a typed text once on a short-lived thread, so that the
// preview of what the receiving station will see never stalls typing.
//
// Several threads may run at once while the operator types; their results
// arrive in the order in which they finish. Each result carries the sequence
// number given at construction, so that the receiver can drop a result older
// than the one it has already shown.

#include <QString>
#include <QThread>

class BuildMessageFramesThread : public QThread
{
    Q_OBJECT

public:
    BuildMessageFramesThread(const QString& mycall, const QString& mygrid,
                             const QString& selectedCall, const QString& text, bool forceIdentify,
                             bool forceData, int submode, QObject* parent = nullptr,
                             quint64 sequence = 0);

    quint64 sequence() const { return sequence_; }

signals:
    // The texts the receiver would decode from the frames, joined without
    // separator, and the number of frames.
    void resultReady(const QString& text, int frames);
    // The same result with the sequence number of the request it answers.
    void sequencedResultReady(quint64 sequence, const QString& text, int frames);

protected:
    void run() override;

private:
    QString mycall;
    QString mygrid;
    QString selectedCall;
    QString text;
    bool forceIdentify;
    bool forceData;
    int submode;
    quint64 sequence_;
};
