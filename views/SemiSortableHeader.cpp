/*
 * Keeps its own sort section and order and sorts the table itself. attach makes it the table's
 * header and shows the initial indicator. Clicks on sortable sections go through onSectionClicked,
 * which updates that state and calls sortItems. Unsortable sections are shut out twice: their
 * mouse presses are swallowed, and they are painted without indicator, hover or pressed look.
 * showIndicator sets the indicator with the header's signals blocked, so the table's own link to
 * sortIndicatorChanged does not sort in response.
 */
#include "views/SemiSortableHeader.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyleOptionHeader>
#include <QTableWidget>

SemiSortableHeader::SemiSortableHeader(Qt::Orientation orientation, QWidget* parent)
    : QHeaderView{orientation, parent}
{
    setSectionsClickable(true);
    setSortIndicatorShown(true);
    // Because the indicator cannot be cleared, the table never ends up unsorted by a repeated
    // click.
    setSortIndicatorClearable(false);
    setMouseTracking(true);
}

int SemiSortableHeader::firstSortableSection() const
{
    for (int section = 0; section < count(); ++section)
        if (!unsortable_.contains(section))
            return section;
    return -1;
}

void SemiSortableHeader::showIndicator(int section, Qt::SortOrder order)
{
    // A section of -1, meaning no section sorts, leaves the indicator as it is.
    if (section < 0)
        return;
    QSignalBlocker const blocker{this};
    setSortIndicator(section, order);
}

void SemiSortableHeader::addUnsortableSection(int section)
{
    unsortable_.insert(section);
    // When the section being sorted by turns unsortable, the state moves to the first sortable
    // section, or to -1 if none is left.
    if (section == sortSection_) {
        sortSection_ = firstSortableSection();
        sortOrder_ = Qt::DescendingOrder;
        showIndicator(sortSection_, sortOrder_);
    }
    // The repaint drops the indicator and pressed look from the newly unsortable section at once.
    viewport()->update();
}

void SemiSortableHeader::attach(QTableWidget* table)
{
    table_ = table;
    table->setHorizontalHeader(this);
    table->setSortingEnabled(true);
    sortSection_ = firstSortableSection();
    sortOrder_ = Qt::DescendingOrder;
    showIndicator(sortSection_, sortOrder_);
    // UniqueConnection keeps a second attach from making each click sort twice.
    connect(this, &QHeaderView::sectionClicked, this, &SemiSortableHeader::onSectionClicked,
            Qt::UniqueConnection);
}

void SemiSortableHeader::onSectionClicked(int section)
{
    if (!table_ || section < 0 || unsortable_.contains(section))
        return;
    // For example, when sorted by section 2 descending, a click on 2 gives ascending; a click on 4
    // then sorts by 4 ascending.
    if (section == sortSection_) {
        sortOrder_ = sortOrder_ == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    } else {
        sortSection_ = section;
        sortOrder_ = Qt::AscendingOrder;
    }
    // The indicator is set before sorting is turned back on, because turning it on sorts by the
    // indicator's section and order.
    showIndicator(sortSection_, sortOrder_);
    table_->setSortingEnabled(false);
    table_->sortItems(sortSection_, sortOrder_);
    table_->setSortingEnabled(true);
}

void SemiSortableHeader::mousePressEvent(QMouseEvent* event)
{
    auto const section = logicalIndexAt(event->position().toPoint());
    // Presses outside any section, or on an unsortable one, are accepted and go no further, so the
    // base class neither shows them pressed nor emits sectionClicked for them.
    if (section < 0 || unsortable_.contains(section)) {
        event->accept();
        return;
    }
    QHeaderView::mousePressEvent(event);
}

void SemiSortableHeader::paintSection(QPainter* painter, QRect const& rect, int logicalIndex) const
{
    if (!unsortable_.contains(logicalIndex)) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // Unsortable sections are drawn from a fresh option with hover, pressed and indicator cleared.
    // Their text, alignment and icon come from the model's header data.
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    option.state &= ~(QStyle::State_MouseOver | QStyle::State_Sunken);
    option.sortIndicator = QStyleOptionHeader::None;
    option.selectedPosition = QStyleOptionHeader::NotAdjacent;
    if (auto* const m = model()) {
        option.text = m->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        auto const alignment = m->headerData(logicalIndex, orientation(), Qt::TextAlignmentRole);
        if (alignment.isValid())
            option.textAlignment = Qt::Alignment(alignment.toInt());
        option.icon =
            qvariant_cast<QIcon>(m->headerData(logicalIndex, orientation(), Qt::DecorationRole));
    }
    // The edge position comes from the visual index, so a moved section still gets the right end
    // styling.
    auto const visual = visualIndex(logicalIndex);
    if (count() == 1)
        option.position = QStyleOptionHeader::OnlyOneSection;
    else if (visual == 0)
        option.position = QStyleOptionHeader::Beginning;
    else if (visual == count() - 1)
        option.position = QStyleOptionHeader::End;
    else
        option.position = QStyleOptionHeader::Middle;
    painter->save();
    style()->drawControl(QStyle::CE_Header, &option, painter, this);
    painter->restore();
}
