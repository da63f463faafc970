#pragma once

#include "settings/NotificationSounds.h"

#include <QObject>
#include <QString>

class QCheckBox;
class QLabel;
class QTableWidget;
class QWidget;

// The notifications page: one row per alert event with its title, an on/off
// box, its sound file and the buttons Select, Test and Clear. The rows hold the
// unsaved state until the dialog is accepted.
class NotificationTable final : public QObject
{
    Q_OBJECT

public:
    // The event keys in the order of the rows.
    static QStringList const& event_keys();

    // `notifications_on` switches all alerts; the table is enabled with it.
    NotificationTable(QCheckBox* notifications_on, QTableWidget* table, QWidget* dialog);

    // Builds the rows anew from stored sounds.
    void load(NotificationSounds::Sounds const& sounds);
    // The sounds the rows hold now, by event key.
    NotificationSounds::Sounds sounds() const;

    // The sound file an alert of `key` plays while the dialog is open: none when
    // notifications are off, or when the event is off, unless its Test button is
    // being pressed right now.
    QString test_notification_path(QString const& key) const;

    // Emitted by a row's Test button; the path is asked for while it is handled.
    Q_SIGNAL void test_requested(QString key);

private:
    void add_row(QString const& key, QString const& title, NotificationSounds::Sound const&);
    void select(QLabel* path);
    void test(QString const& key);
    int row_of(QString const& key) const;

    QCheckBox* notifications_on_;
    QTableWidget* table_;
    QWidget* dialog_;
    QString testing_;
};
