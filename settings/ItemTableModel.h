#pragma once

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QList>

#include <array>
#include <cstddef>
#include <utility>

// The table model under the settings' editable lists: one row per item, in
// insertion order, shown in a fixed set of columns. It keeps the rows, adds
// default-valued rows and removes rows, and answers the headers, tool tips and
// alignments from its column table; a subclass answers the values of the
// cells, their edits and flags. Texts are translated in the context given.
template <typename Item, std::size_t ColumnCount> class ItemTableModel : public QAbstractTableModel
{
public:
    using Items = QList<Item>;

    struct Column
    {
        char const* header;
        char const* tip; // tool tip and accessible description of every cell
        Qt::Alignment alignment;
    };
    using Columns = std::array<Column, ColumnCount>;

    // Replaces the whole list in one model reset and returns the previous one.
    Items replace_items(Items items)
    {
        beginResetModel();
        std::swap(items_, items);
        endResetModel();
        return items;
    }

    Items const& items() const { return items_; }

    // Appends, in one insertion, the incoming items that the list does not hold
    // yet; incoming items are not compared with each other.
    void append_new(Items const& incoming)
    {
        Items fresh;
        for (auto const& item : incoming) {
            if (!items_.contains(item))
                fresh.append(item);
        }
        if (fresh.isEmpty())
            return;
        beginInsertRows(QModelIndex{}, items_.size(), items_.size() + fresh.size() - 1);
        items_.append(fresh);
        endInsertRows();
    }

    // Appends the item unless an equal one exists; the new row's index
    // (column 0), or an invalid index.
    QModelIndex add(Item const& item)
    {
        if (items_.contains(item))
            return {};
        auto const row = items_.size();
        append_new({item});
        return index(row, 0);
    }

    // Removes the first equal item.
    bool remove(Item const& item)
    {
        auto const row = items_.indexOf(item);
        return row >= 0 && removeRows(row, 1);
    }

    int rowCount(QModelIndex const& parent = QModelIndex{}) const override
    {
        return parent.isValid() ? 0 : items_.size();
    }

    int columnCount(QModelIndex const& parent = QModelIndex{}) const override
    {
        return parent.isValid() ? 0 : int(ColumnCount);
    }

    QVariant data(QModelIndex const& index, int role) const override
    {
        if (!inside(index))
            return {};
        auto const& column = columns_[index.column()];
        switch (role) {
        case Qt::ToolTipRole:
        case Qt::AccessibleDescriptionRole:
            return translate(column.tip);
        case Qt::TextAlignmentRole:
            return column.alignment.toInt();
        }
        return value(items_.at(index.row()), index.column(), role);
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
            section < int(ColumnCount))
            return translate(columns_[section].header);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    bool insertRows(int row, int count, QModelIndex const& parent = QModelIndex{}) override
    {
        if (count <= 0 || parent.isValid() || row < 0 || row > items_.size())
            return false;
        beginInsertRows(parent, row, row + count - 1);
        items_.insert(row, count, Item{});
        endInsertRows();
        return true;
    }

    bool removeRows(int row, int count, QModelIndex const& parent = QModelIndex{}) override
    {
        if (count <= 0 || parent.isValid() || row < 0 || row + count > items_.size())
            return false;
        beginRemoveRows(parent, row, row + count - 1);
        items_.remove(row, count);
        endRemoveRows();
        return true;
    }

protected:
    ItemTableModel(char const* context, Columns const& columns, Items items, QObject* parent)
        : QAbstractTableModel{parent}, context_{context}, columns_{columns}
    {
        items_ = std::move(items);
    }

    // A cell's value in a role other than the tool tip, accessible description
    // and alignment; an invalid variant for a role the column does not answer.
    virtual QVariant value(Item const& item, int column, int role) const = 0;

    bool inside(QModelIndex const& index) const
    {
        return checkIndex(index,
                          CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid);
    }

    QString translate(char const* text) const
    {
        return QCoreApplication::translate(context_, text);
    }

    char const* context_;
    Columns columns_;
    Items items_;
};
