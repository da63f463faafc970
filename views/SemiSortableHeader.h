#pragma once

#include <QHeaderView>
#include <QPointer>
#include <QSet>

class QTableWidget;

// A horizontal table header that sorts its table by a click on any section
// except the few marked unsortable: those neither sort, nor look pressed, nor
// show a sort indicator. A click on the section sorted by toggles the order; a
// click on another sortable section sorts it ascending.
class SemiSortableHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit SemiSortableHeader(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Marks a section as never sorting. When it was the section sorted by, the
    // first sortable section takes its place, descending (the table is not
    // sorted again).
    void addUnsortableSection(int section);
    // Becomes the table's horizontal header and turns its sorting on, sorted
    // descending by the first sortable section.
    void attach(QTableWidget* table);

    int sortSection() const { return sortSection_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }

public slots:
    void onSectionClicked(int section);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintSection(QPainter* painter, QRect const& rect, int logicalIndex) const override;

private:
    // The lowest section that sorts; -1 when none does.
    int firstSortableSection() const;
    void showIndicator(int section, Qt::SortOrder order);

    QPointer<QTableWidget> table_;
    QSet<int> unsortable_;
    int sortSection_ = -1;
    Qt::SortOrder sortOrder_ = Qt::DescendingOrder;
};
