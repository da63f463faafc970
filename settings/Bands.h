#pragma once

#include "base/Radio.h"

#include <QAbstractTableModel>

// The fixed table of amateur bands with their inclusive frequency limits, as a
// read-only model (name, lower limit, upper limit) and as lookups by frequency
// and by name. The lookups read only the constant table and are thread-safe.
class Bands final : public QAbstractTableModel
{
public:
    class const_iterator
    {
    public:
        explicit const_iterator(int row) : row_{row} {}
        QString operator*() const;
        const_iterator& operator++()
        {
            ++row_;
            return *this;
        }
        bool operator==(const_iterator const&) const = default;

    private:
        int row_;
    };

    explicit Bands(QObject* parent = nullptr);

    // The name of the band that holds `f`, or an empty text.
    QString find(Radio::Frequency f) const;
    // The row of the band named exactly `name`, or -1.
    int find(QString const& name) const;
    // Whether a band of that exact name exists; its limits go through the non-null pointers.
    bool findFreq(QString const& name, Radio::Frequency* lower, Radio::Frequency* upper) const;

    // The out-of-band marker.
    static QString const& oob();

    const_iterator begin() const;
    const_iterator end() const;

    int rowCount(QModelIndex const& parent = QModelIndex{}) const override;
    int columnCount(QModelIndex const& parent = QModelIndex{}) const override;
    QVariant data(QModelIndex const&, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const&) const override;
};
