#pragma once

#include <QMap>
#include <QObject>
#include <QPointer>

class AutoreplyConfirmation;
class QWidget;
class SelfDestructMessageBox;

// The question boxes of the pending autoreply confirmations: one box per
// confirmation, shown without blocking through the dialog presenter, counting
// down on its No button. Its answer settles the confirmation; a confirmation
// that expires on its timer closes its box.
class AutoreplyConfirmationBoxes : public QObject
{
    Q_OBJECT

public:
    // The boxes are children of `window`.
    AutoreplyConfirmationBoxes(AutoreplyConfirmation& confirmation, QWidget* window);

private:
    void show(int id, QString const& message, int timeoutSeconds);

    AutoreplyConfirmation& confirmation_;
    QWidget* window_;
    QMap<int, QPointer<SelfDestructMessageBox>> boxes_;
};
