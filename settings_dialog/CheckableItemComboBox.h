#pragma once

#include "settings_dialog/LazyFillComboBox.h"

#include <QStyledItemDelegate>

class QStandardItem;
class QStandardItemModel;

// A multiple choice: each entry carries a check mark that a press in the open
// list toggles, the list stays open meanwhile, and the closed box shows the
// values (not the texts) of the checked entries joined by ", " in a read-only
// line. A press on that line opens the list.
class CheckableItemComboBox final : public LazyFillComboBox
{
    Q_OBJECT

public:
    explicit CheckableItemComboBox(QWidget* parent = nullptr);
    ~CheckableItemComboBox() override;

    // Appends an entry showing `text` that stands for `data` (the value under
    // Qt::UserRole + 1); the model owns it, the caller may add roles.
    QStandardItem* addCheckItem(QString const& text, QVariant const& data, Qt::CheckState state);

    // Rebuilds the caption from the checked entries.
    void update_text();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Q_SLOT void model_data_changed();
    Q_SLOT void item_pressed(QModelIndex const&);

    QStandardItemModel* model_;
};

// Paints the entries of a CheckableItemComboBox without a selection highlight.
class CheckableItemComboBoxStyledItemDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    ~CheckableItemComboBoxStyledItemDelegate() override = default;

    void paint(QPainter* painter, QStyleOptionViewItem const& option,
               QModelIndex const& index) const override;
};
