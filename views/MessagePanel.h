#pragma once

#include "engine/Inbox.h"
#include "engine/Message.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <utility>

class QItemSelection;
class SemiSortableHeader;

namespace Ui {
class MessagePanel;
}

// The inbox's message list: the records of one callsign, or of every callsign,
// in a sortable table (newest first at the start), the text of the selected
// message below it, and a Reply button that prepares an answer along the path
// the message came by. Selecting an unread message marks it read; the "Delete"
// action (Delete key) removes the selected records.
//
// The panel keeps its own store open on the inbox file for its lifetime. A
// record's row changes only after the store has taken the change: a message
// whose read mark could not be stored stays unread, and a row whose record
// could not be deleted stays in the table.
class MessagePanel : public QWidget
{
    Q_OBJECT

public:
    // The table's columns.
    enum Column { Flag, Id, Date, Frequency, From, To, Text, ColumnCount };

    explicit MessagePanel(QString const& inboxPath, QWidget* parent = nullptr);
    ~MessagePanel() override;

    void deleteSelectedMessages();
    void markMessageRead(int id);

public slots:
    // Shows the conversation with `call`; "%" shows every record.
    void setCall(QString const& call);
    // Reloads the list from the store.
    void refresh();
    // Adds the row of the stored record `id` when it belongs to the
    // conversation shown, reading that record alone; the others stay as they
    // are, in the table's order.
    void addMessage(int id);
    void populateMessages(QList<std::pair<int, Message>> const& messages);
    // "<path> MSG <text>".
    QString prepareReplyMessage(QString const& path, QString const& text);
    void messageTableSelectionChanged(QItemSelection const& selected,
                                      QItemSelection const& deselected);

signals:
    void replyMessage(QString const& text);
    // The unread marks or the set of records changed.
    void countsUpdated();

private slots:
    void on_replyPushButton_clicked();

private:
    int rowOfId(int id) const;
    // A row at the end of the table; sorting must be off.
    void appendRow(int id, Message const& message);

    std::unique_ptr<Ui::MessagePanel> ui;
    Inbox inbox;
    QString call;
    SemiSortableHeader* header = nullptr;
};
