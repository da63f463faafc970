/*
 * A widget that lists inbox messages for one callsign, or for every call, shows the selected
 * message's text, and lets the user mark, delete and reply. refresh() fetches the entries for the
 * current call and rebuilds every row through appendRow, keeping the header's sort column and
 * order. addMessage appends a single row and widens columns only where needed. Selecting a row
 * shows its text and marks the message read in the inbox. Each change to rows or read states emits
 * countsUpdated. Each row keeps raw values under Qt::UserRole beside the shown text: the type,
 * epoch seconds, path, recipient and text.
 */
#include "views/MessagePanel.h"

#include "base/Radio.h"
#include "views/SemiSortableHeader.h"
#include "widgets/EventFilter.h"

#include "ui_MessagePanel.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QDateTime>
#include <QLocale>
#include <QLoggingCategory>
#include <QStyleOptionViewItem>
#include <QTableWidgetItem>

#include <algorithm>
#include <map>

namespace {

// Below warning level, messages of this category are off unless logging rules enable them.
Q_LOGGING_CATEGORY(messagepanel_velox, "messagepanel.velox", QtWarningMsg)

// Sorts by the time kept as seconds since the epoch in its user-role value.
class DateItem : public QTableWidgetItem
{
public:
    using QTableWidgetItem::QTableWidgetItem;

    bool operator<(QTableWidgetItem const& other) const override
    {
        // Rows whose date failed to parse hold 0, so they sort before every dated row.
        return data(Qt::UserRole).toLongLong() < other.data(Qt::UserRole).toLongLong();
    }
};

// The call that means every call: setCall shows it as "All" in the title.
QString const everyCall = QStringLiteral("%");

// "Q2RLY>Q1RLY>Q3ORG" reads "Q3ORG via Q1RLY via Q2RLY": the originator first.
QString fromText(QString const& path)
{
    // A path without '>' comes back unchanged.
    if (path.isEmpty())
        return {};
    auto hops = path.split('>');
    std::reverse(hops.begin(), hops.end());
    return hops.join(QStringLiteral(" via "));
}

// Returns the same item so it can be passed straight to setItem.
QTableWidgetItem* centred(QTableWidgetItem* item)
{
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

MessagePanel::MessagePanel(QString const& inboxPath, QWidget* parent)
    : QWidget{parent}, ui{new Ui::MessagePanel}, inbox{inboxPath}, call{everyCall}
{
    // A failed open is only logged. The panel is still built and refresh() runs against the inbox
    // as it is.
    if (!inbox.open())
        qCWarning(messagepanel_velox) << "inbox" << inboxPath << "does not open:" << inbox.error();
    ui->setupUi(this);

    connect(ui->messageTableWidget->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MessagePanel::messageTableSelectionChanged);

    ui->replytextEdit->installEventFilter(
        new EventFilter::EnterKeyPress{this, [this](QKeyEvent* event) {
                                           // Shift+Enter passes through to the edit. Plain Enter
                                           // clicks the reply button and is consumed.
                                           if (event->modifiers() & Qt::ShiftModifier)
                                               return false;
                                           ui->replyPushButton->click();
                                           return true;
                                       }});

    // Right-clicking the table lists its actions. With the shortcut context below, Delete works
    // only while focus is in the table.
    ui->messageTableWidget->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* const deleteAction = new QAction{tr("Delete"), ui->messageTableWidget};
    deleteAction->setShortcut(QKeySequence::Delete);
    deleteAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(deleteAction, &QAction::triggered, this, &MessagePanel::deleteSelectedMessages);
    ui->messageTableWidget->addAction(deleteAction);

    header = new SemiSortableHeader{Qt::Horizontal, ui->messageTableWidget};
    // Text and Flag cannot be sorted by clicking their headers.
    header->addUnsortableSection(Text);
    header->addUnsortableSection(Flag);
    header->setSectionResizeMode(QHeaderView::Interactive);
    header->setStretchLastSection(true);
    header->attach(ui->messageTableWidget);
    {
        // Blocking the header's signals keeps any connected slot from reacting to the initial
        // indicator before rows exist.
        QSignalBlocker const blocker{header};
        header->setSortIndicator(Date, Qt::DescendingOrder);
    }

    // Fills the table for everyCall, the call set in the initialiser list.
    refresh();
}

MessagePanel::~MessagePanel() = default;

void MessagePanel::setCall(QString const& callsign)
{
    call = callsign;
    // The title changes before the reload, so it names the new call even if the fetch returns
    // nothing.
    setWindowTitle(tr("Messages: %1").arg(call == everyCall ? tr("All") : call));
    refresh();
}

void MessagePanel::refresh()
{
    auto const entries = inbox.fetchForCall(call);
    populateMessages({entries.cbegin(), entries.cend()});
}

void MessagePanel::populateMessages(QList<std::pair<int, Message>> const& messages)
{
    auto* const table = ui->messageTableWidget;
    auto section = header->sortIndicatorSection();
    // A section at or below 0 falls back to Date.
    if (section <= 0)
        section = Date;
    auto const order = header->sortIndicatorOrder();

    table->setUpdatesEnabled(false);
    auto const sorting = table->isSortingEnabled();
    // With sorting on, each setItem would move its row mid-fill and later items would land in the
    // wrong rows. Sorting stays off until every row is in.
    table->setSortingEnabled(false);
    table->setRowCount(0);

    for (auto const& [id, message] : messages)
        appendRow(id, message);

    // Sizes each column from Flag up to, but not including, Text to its contents.
    for (int column = Flag; column < Text; ++column)
        table->resizeColumnToContents(column);
    table->setUpdatesEnabled(true);
    table->setSortingEnabled(sorting);
    {
        QSignalBlocker const blocker{header};
        header->setSortIndicator(section, order);
    }
    // The indicator was set with signals blocked, so the sort is applied here explicitly.
    if (sorting)
        table->sortItems(section, order);
    table->viewport()->update();

    emit countsUpdated();
}

void MessagePanel::appendRow(int id, Message const& message)
{
    auto* const table = ui->messageTableWidget;
    // An English locale keeps the day and month names independent of the system locale.
    QLocale const english{QLocale::English};
    auto const params = message.params();
    auto const row = table->rowCount();
    table->insertRow(row);

    auto const unread = message.type() == QStringLiteral("UNREAD");
    auto* const flag = centred(new QTableWidgetItem{unread ? QStringLiteral("⚑") : QString{}});
    flag->setData(Qt::UserRole, message.type());
    table->setItem(row, Flag, flag);

    table->setItem(row, Id, centred(new QTableWidgetItem{QString::number(id)}));

    auto utc = QDateTime::fromString(params.value("UTC").toString(), "yyyy-MM-dd HH:mm:ss");
    // The stored text is treated as UTC, not local time, so the epoch seconds used for sorting
    // come out right.
    utc.setTimeSpec(Qt::UTC);
    auto* const date = centred(new DateItem{
        utc.isValid() ? english.toString(utc, QStringLiteral("ddd MMM d HH:mm:ss yyyy"))
                      : QString{}});
    // The sort key is 0 when the date does not parse.
    date->setData(Qt::UserRole, utc.isValid() ? utc.toSecsSinceEpoch() : qint64{0});
    table->setItem(row, Date, date);

    // A missing DIAL value converts to 0.
    auto const dial = Radio::Frequency(params.value("DIAL").toULongLong());
    table->setItem(
        row, Frequency,
        centred(new QTableWidgetItem{tr("%1 MHz").arg(Radio::pretty_frequency_MHz_string(dial))}));

    auto const path = params.value("PATH").toString();
    auto* const from = centred(new QTableWidgetItem{fromText(path)});
    // The raw path is kept so a reply addresses it as stored, not the "via" text shown.
    from->setData(Qt::UserRole, path);
    table->setItem(row, From, from);

    auto const to = params.value("TO").toString();
    auto* const toItem = centred(new QTableWidgetItem{to});
    toItem->setData(Qt::UserRole, to);
    table->setItem(row, To, toItem);

    auto const text = params.value("TEXT").toString();
    auto* const textItem = new QTableWidgetItem{text};
    textItem->setData(Qt::UserRole, text);
    textItem->setTextAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    table->setItem(row, Text, textItem);
}

void MessagePanel::addMessage(int id)
{
    // Nothing happens when the inbox is closed or the id already has a row.
    if (!inbox.open() || rowOfId(id) >= 0)
        return;
    auto const [found, message] = inbox.conversationEntry(id, call);
    // A different id back means there is no entry for this id under the current call.
    if (found != id)
        return;
    auto* const table = ui->messageTableWidget;
    // A reload lists the oldest records of each type up to the limit, so a
    // newer one beyond it stays out: the table never grows past the limit.
    int ofType = 0;
    for (int row = 0; row < table->rowCount(); ++row) {
        auto* const flag = table->item(row, Flag);
        // Counts rows whose flag cell holds the new message's type.
        if (flag && flag->data(Qt::UserRole) == message.type())
            ++ofType;
    }
    if (ofType >= Inbox::conversationLimit)
        return;
    auto const sorting = table->isSortingEnabled();
    table->setSortingEnabled(false);
    appendRow(id, message);
    // Widened where the new row needs it: measuring every row again would cost
    // as much as reloading them all.
    auto const row = table->rowCount() - 1;
    QStyleOptionViewItem option;
    option.initFrom(table);
    option.font = table->font();
    for (int column = Flag; column < Text; ++column) {
        auto const content =
            table->itemDelegate()->sizeHint(option, table->model()->index(row, column));
        // One pixel more when the grid is shown, for the grid line.
        auto const width = content.width() + (table->showGrid() ? 1 : 0);
        if (width > table->columnWidth(column))
            table->setColumnWidth(column, width);
    }
    // Sorting again puts the new row in its place.
    table->setSortingEnabled(sorting);
}

QString MessagePanel::prepareReplyMessage(QString const& path, QString const& text)
{
    // The path "Q2RLY>Q1RLY>Q3ORG" with "[MESSAGE]" gives "Q2RLY>Q1RLY>Q3ORG MSG [MESSAGE]".
    return QStringLiteral("%1 MSG %2").arg(path, text);
}

void MessagePanel::messageTableSelectionChanged(QItemSelection const& selected,
                                                QItemSelection const&)
{
    auto* const table = ui->messageTableWidget;
    auto const items = table->selectedItems();
    // A full row is one item per column, so more items than columns means more than one row, and
    // the text pane is cleared.
    if (items.isEmpty() || items.size() > table->columnCount()) {
        ui->messageTextEdit->clear();
        return;
    }
    auto const row = items.first()->row();
    if (auto* const text = table->item(row, Text))
        ui->messageTextEdit->setPlainText(text->data(Qt::UserRole).toString());

    auto const indexes = selected.indexes();
    // Only newly selected cells mark a message read; a change that only deselects returns here.
    if (indexes.isEmpty())
        return;
    auto* const idItem = table->item(indexes.first().row(), Id);
    if (!idItem)
        return;
    bool ok = false;
    auto const id = idItem->text().toInt(&ok);
    if (ok)
        markMessageRead(id);
}

int MessagePanel::rowOfId(int id) const
{
    auto* const table = ui->messageTableWidget;
    auto const idText = QString::number(id);
    // A linear scan comparing the Id column's text; -1 when no row matches.
    for (int row = 0; row < table->rowCount(); ++row)
        if (auto* const item = table->item(row, Id); item && item->text() == idText)
            return row;
    return -1;
}

void MessagePanel::markMessageRead(int id)
{
    if (!inbox.open())
        return;
    auto message = inbox.value(id);
    // Only UNREAD messages change; READ or any other type is left alone.
    if (message.type() != QStringLiteral("UNREAD"))
        return;
    message.setType(QStringLiteral("READ"));
    // If the inbox write fails, the row keeps its flag, so the table matches the stored state.
    if (!inbox.set(id, message)) {
        qCWarning(messagepanel_velox) << "message" << id << "not marked read:" << inbox.error();
        return;
    }
    auto const row = rowOfId(id);
    if (auto* const flag = row < 0 ? nullptr : ui->messageTableWidget->item(row, Flag)) {
        flag->setText({});
        flag->setData(Qt::UserRole, {});
    }
    emit countsUpdated();
}

void MessagePanel::deleteSelectedMessages()
{
    auto* const table = ui->messageTableWidget;
    auto const items = table->selectedItems();
    if (items.isEmpty())
        return;
    std::map<int, int> idOfRow; // ordered by row
    for (auto const* item : items) {
        auto const row = item->row();
        // A row is selected as several items, one per column, so each row is taken once.
        if (idOfRow.count(row))
            continue;
        auto const* const idItem = table->item(row, Id);
        bool ok = false;
        auto const id = idItem ? idItem->text().toInt(&ok) : 0;
        if (ok)
            idOfRow.emplace(row, id);
    }
    auto const open = inbox.open();
    // Removing from the highest row down keeps lower indexes valid. With rows 2 and 5, removing 5
    // first leaves 2 in place; removing 2 first would shift 5 to 4.
    for (auto it = idOfRow.rbegin(); it != idOfRow.rend(); ++it) {
        // A message that could not be deleted keeps its row.
        if (!open || !inbox.del(it->second)) {
            qCWarning(messagepanel_velox)
                << "message" << it->second << "not deleted:" << inbox.error();
            continue;
        }
        table->removeRow(it->first);
    }
    emit countsUpdated();
}

void MessagePanel::on_replyPushButton_clicked()
{
    auto* const table = ui->messageTableWidget;
    // Without a current row, currentRow() is -1, item() returns null and no reply is sent.
    auto* const from = table->item(table->currentRow(), From);
    if (!from)
        return;
    emit replyMessage(
        prepareReplyMessage(from->data(Qt::UserRole).toString(), QStringLiteral("[MESSAGE]")));
}
