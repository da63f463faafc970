/*
 * Implements a combo box whose entries carry check marks and whose caption lists the checked
 * values. The box is editable only so that it has a line edit to act as a read-only caption. A
 * press on an entry in the popup toggles its check state. The model's dataChanged signal then
 * rebuilds the caption through update_text. An event filter makes a press on the caption open the
 * popup, and the delegate paints entries without a selection highlight.
 */
#include "settings_dialog/CheckableItemComboBox.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QLineEdit>
#include <QStandardItemModel>

// The model is created without a parent, and the destructor deletes it.
CheckableItemComboBox::CheckableItemComboBox(QWidget* parent)
    : LazyFillComboBox{parent}, model_{new QStandardItemModel}
{
    setModel(model_);
    // Editability supplies the line edit used as the caption; making it read-only stops typing
    // from changing it.
    setEditable(true);
    lineEdit()->setReadOnly(true);
    // Lets eventFilter intercept presses on the caption.
    lineEdit()->installEventFilter(this);
    setItemDelegate(new CheckableItemComboBoxStyledItemDelegate{this});

    // Nothing in the caption can stay selected.
    connect(lineEdit(), &QLineEdit::selectionChanged, lineEdit(), &QLineEdit::deselect);
    connect(view(), &QAbstractItemView::pressed, this, &CheckableItemComboBox::item_pressed);
    connect(model_, &QStandardItemModel::dataChanged, this,
            &CheckableItemComboBox::model_data_changed);
}

CheckableItemComboBox::~CheckableItemComboBox()
{
    delete model_;
}

QStandardItem* CheckableItemComboBox::addCheckItem(QString const& text, QVariant const& data,
                                                   Qt::CheckState state)
{
    auto* const item = new QStandardItem{text};
    // The state is stored as an int, which is how update_text and item_pressed compare it. The
    // value goes under Qt::UserRole + 1, the default role of setData.
    item->setData(int(state), Qt::CheckStateRole);
    item->setData(data);
    // Checkable and enabled but not selectable.
    item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
    model_->appendRow(item);
    // Appending a row emits no dataChanged, so the caption is rebuilt here explicitly.
    update_text();
    return item;
}

void CheckableItemComboBox::update_text()
{
    QString text;
    // Joins the stored values, not the texts. Example: checked entries with values "A" and "C"
    // give "A, C", and none checked gives an empty caption.
    for (int row = 0; row < model_->rowCount(); ++row) {
        auto const* const item = model_->item(row);
        if (item->data(Qt::CheckStateRole).toInt() != Qt::Checked)
            continue;
        if (!text.isEmpty())
            text += QStringLiteral(", ");
        text += item->data().toString();
    }
    lineEdit()->setText(text);
}

bool CheckableItemComboBox::eventFilter(QObject* watched, QEvent* event)
{
    // The press is consumed after opening the popup, so the line edit never handles it.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress) {
        showPopup();
        return true;
    }
    return false;
}

void CheckableItemComboBox::model_data_changed()
{
    update_text();
}

void CheckableItemComboBox::item_pressed(QModelIndex const& index)
{
    auto* const item = model_->itemFromIndex(index);
    if (!item)
        return;
    // Any state other than Checked, including PartiallyChecked, becomes Checked. The model change
    // then triggers model_data_changed.
    auto const checked = item->data(Qt::CheckStateRole).toInt() == Qt::Checked;
    item->setData(int(checked ? Qt::Unchecked : Qt::Checked), Qt::CheckStateRole);
}

void CheckableItemComboBoxStyledItemDelegate::paint(QPainter* painter,
                                                    QStyleOptionViewItem const& option,
                                                    QModelIndex const& index) const
{
    auto shown = option;
    // Works on a copy because the incoming option is const.
    shown.showDecorationSelected = false;
    QStyledItemDelegate::paint(painter, shown, index);
}
