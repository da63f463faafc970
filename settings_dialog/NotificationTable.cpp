/*
 * Builds the notification rows from a fixed table of events, keeping each row's event key in its
 * title item and its state in cell widgets: a centred checkbox found by object name and a label
 * holding the file path. sounds() and test_notification_path() read those widgets back by row, so
 * the widgets themselves are the unsaved state. A Test press sets testing_ around the
 * test_requested emission, letting a handler calling back during the emission get the path even
 * when the row is switched off.
 */
#include "settings_dialog/NotificationTable.h"

#include "widgets/DialogPresenter.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>

namespace {

QString translated(char const* text)
{
    return QCoreApplication::translate("Configuration::impl", text);
}

// The checkbox is found again inside its wrapper cell by this object name, so add_row, sounds()
// and test_notification_path() must agree on it.
QString const enabled_box_name = QStringLiteral("enabledCheckbox");

struct Event
{
    char const* key;
    char const* title;
};

// QT_TRANSLATE_NOOP only marks the titles for translation; they are translated when the rows are
// built. The array order is the row order.
constexpr Event events[] = {
    {"cq", QT_TRANSLATE_NOOP("Configuration::impl", "CQ Message Received")},
    {"hb", QT_TRANSLATE_NOOP("Configuration::impl", "HB Message Received")},
    {"ack", QT_TRANSLATE_NOOP("Configuration::impl", "ACK Message Received")},
    {"directed", QT_TRANSLATE_NOOP("Configuration::impl", "Directed Message Received")},
    {"inbox", QT_TRANSLATE_NOOP("Configuration::impl", "Inbox Message Received")},
    {"call_new", QT_TRANSLATE_NOOP("Configuration::impl", "New Callsign Heard")},
    {"call_old", QT_TRANSLATE_NOOP("Configuration::impl", "Worked Callsign Heard")}};

} // namespace

QStringList const& NotificationTable::event_keys()
{
    // Built once from the event table and then shared, so the order always matches the rows.
    static QStringList const keys = [] {
        QStringList keys;
        for (auto const& event : events)
            keys << QString::fromLatin1(event.key);
        return keys;
    }();
    return keys;
}

// Parented to the dialog, which therefore deletes this object.
NotificationTable::NotificationTable(QCheckBox* notifications_on, QTableWidget* table,
                                     QWidget* dialog)
    : QObject{dialog}, notifications_on_{notifications_on}, table_{table}, dialog_{dialog}
{
    // Column 2, the path label, takes the spare width.
    table_->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // Set once here to match the current state; afterwards toggled keeps it in step.
    table_->setEnabled(notifications_on_->isChecked());
    connect(notifications_on_, &QCheckBox::toggled, table_, &QWidget::setEnabled);
}

void NotificationTable::load(NotificationSounds::Sounds const& sounds)
{
    // Dropping every row first lets load() run any number of times without duplicating rows.
    table_->setRowCount(0);
    for (auto const& event : events)
        add_row(QString::fromLatin1(event.key), translated(event.title), sounds.value(event.key));
    // Title and button columns are sized to their contents; the path column stretches.
    table_->resizeColumnToContents(0);
    table_->resizeColumnToContents(3);
}

void NotificationTable::add_row(QString const& key, QString const& title,
                                NotificationSounds::Sound const& sound)
{
    auto const row = table_->rowCount();
    table_->insertRow(row);

    auto* const title_item = new QTableWidgetItem{title};
    // The event key lives in the title item's UserRole; sounds() and row_of() find rows through
    // it.
    title_item->setData(Qt::UserRole, key);
    table_->setItem(row, 0, title_item);

    // The checkbox sits in a margin-free wrapper with a centring layout so it appears centred in
    // its cell.
    auto* const box_cell = new QWidget;
    auto* const box = new QCheckBox{box_cell};
    box->setObjectName(enabled_box_name);
    box->setChecked(sound.enabled);
    auto* const box_layout = new QHBoxLayout{box_cell};
    box_layout->addWidget(box, 0, Qt::AlignCenter);
    box_layout->setContentsMargins(0, 0, 0, 0);
    table_->setCellWidget(row, 1, box_cell);

    // The label is both what is shown and the only place the chosen path is kept.
    auto* const path = new QLabel{sound.path};
    table_->setCellWidget(row, 2, path);

    auto* const buttons = new QWidget;
    auto* const buttons_layout = new QHBoxLayout{buttons};
    buttons_layout->setContentsMargins(0, 0, 0, 0);
    auto* const select_button = new QPushButton{translated("Select"), buttons};
    auto* const test_button = new QPushButton{translated("Test"), buttons};
    auto* const clear_button = new QPushButton{translated("Clear"), buttons};
    for (auto* const button : {select_button, test_button, clear_button})
        buttons_layout->addWidget(button);
    table_->setCellWidget(row, 3, buttons);

    // On the press, not the click: they act as the mouse button goes down.
    connect(select_button, &QPushButton::pressed, this, [this, path] { select(path); });
    connect(test_button, &QPushButton::pressed, this, [this, key] { test(key); });
    // Clear empties the path and also switches the event off.
    connect(clear_button, &QPushButton::pressed, this, [path, box] {
        path->clear();
        box->setChecked(false);
    });
}

NotificationSounds::Sounds NotificationTable::sounds() const
{
    NotificationSounds::Sounds sounds;
    for (int row = 0; row < table_->rowCount(); ++row) {
        auto const* const item = table_->item(row, 0);
        auto const* const cell = table_->cellWidget(row, 1);
        auto const* const box = cell ? cell->findChild<QCheckBox*>(enabled_box_name) : nullptr;
        auto const* const path = qobject_cast<QLabel*>(table_->cellWidget(row, 2));
        // Rows lacking the title item, checkbox or path label are left out of the result.
        if (!item || !box || !path)
            continue;
        sounds.insert(item->data(Qt::UserRole).toString(), {box->isChecked(), path->text()});
    }
    return sounds;
}

QString NotificationTable::test_notification_path(QString const& key) const
{
    // The master switch comes first: with it off, nothing plays, even during a Test press.
    if (!notifications_on_->isChecked())
        return {};
    auto const row = row_of(key);
    if (row < 0)
        return {};
    auto const* const cell = table_->cellWidget(row, 1);
    auto const* const box = cell ? cell->findChild<QCheckBox*>(enabled_box_name) : nullptr;
    // During a Test press of this key the row counts as on whatever its checkbox says.
    auto const on = key == testing_ || (box && box->isChecked());
    auto const* const path = qobject_cast<QLabel*>(table_->cellWidget(row, 2));
    return on && path ? path->text() : QString{};
}

int NotificationTable::row_of(QString const& key) const
{
    for (int row = 0; row < table_->rowCount(); ++row) {
        auto const* const item = table_->item(row, 0);
        if (item && item->data(Qt::UserRole).toString() == key &&
            qobject_cast<QLabel*>(table_->cellWidget(row, 2)))
            return row;
    }
    return -1;
}

void NotificationTable::select(QLabel* path)
{
    // value(0) gives an empty string when no music folder is known, so the chooser then opens at
    // its default folder.
    auto const music = QStandardPaths::standardLocations(QStandardPaths::MusicLocation);
    QFileDialog dialog{dialog_, translated("Audio Notification"), music.value(0),
                       translated("Wave Files (*.wav);;All files (*.*)")};
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (DialogPresenter::current().run(dialog) != QDialog::Accepted)
        return;
    auto const files = dialog.selectedFiles();
    // Keeps the old path when the chooser returns no file.
    if (!files.isEmpty())
        path->setText(files.first());
}

void NotificationTable::test(QString const& key)
{
    // The answer to the request comes within this emission.
    testing_ = key;
    emit test_requested(key);
    // Cleared right after, so later alerts of this key obey the row's checkbox again.
    testing_.clear();
}
