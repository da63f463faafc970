#pragma once

#include <QObject>
#include <QString>

class ApplicationContext;

// Counts in the background how many frames the compose text makes, so that the
// send button and the text statistics follow the typing without stalling it.
// Each count runs on a short-lived thread of its own; several may run at once
// and finish in any order. The count of the newest text wins: a result that
// arrives after the result of a later request is dropped, so a slow count of
// an old text never overwrites the count of what the box holds now.
// GUI thread only; the threads get copies of their inputs.
class ComposeFrameCount : public QObject
{
    Q_OBJECT

public:
    explicit ComposeFrameCount(ApplicationContext const& context, QObject* parent = nullptr);
    // Waits for the counts still running.
    ~ComposeFrameCount() override;

    // Notes the compose text after a change; the count is out of date when it
    // differs from the text last noted or counted.
    void noteComposeText(QString const& text);
    bool composeTextChanged() const { return composeTextChanged_; }
    void clearComposeTextChanged() { composeTextChanged_ = false; }

    // Starts a count of the text as the station would send it now.
    void count(QString const& text, QString const& selectedCallsign, int submode);

    // The text and the number of frames of the latest count applied.
    QString const& composeText() const { return composeText_; }
    int composeFrameCount() const { return composeFrameCount_; }

signals:
    // A count was applied: the text as it will be received, and its frames.
    void counted(QString const& receivedText, int frames);

private:
    ApplicationContext const& context_;
    QString composeText_;
    bool composeTextChanged_ = false;
    int composeFrameCount_ = 0;
    quint64 lastRequested_ = 0;
    quint64 lastApplied_ = 0;
};
