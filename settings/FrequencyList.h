#pragma once

#include "base/Radio.h"
#include "settings/IARURegions.h"
#include "settings/Modes.h"

#include <QDataStream>
#include <QList>
#include <QMetaType>
#include <QModelIndexList>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QString>

class Bands;
class QDebug;

// Records of older settings files, kept only so that they can still be read.
namespace FrequencyList {
struct Item
{
    Radio::Frequency frequency{};
    Modes::Mode mode{Modes::ALL};
};
} // namespace FrequencyList

namespace FrequencyList_v2 {
struct Item
{
    Radio::Frequency frequency{};
    Modes::Mode mode{Modes::ALL};
    IARURegions::Region region{IARURegions::ALL};
};
using FrequencyItems = QList<Item>;
} // namespace FrequencyList_v2

// The user's working frequencies, each tagged with the IARU region and mode it
// applies to. The proxy filters by region and mode and sorts on the user role;
// unless said otherwise, rows and indexes of the public functions are proxy ones.
class FrequencyList_v3 : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    struct Item
    {
        Radio::Frequency frequency{};
        Modes::Mode mode{Modes::ALL};
        IARURegions::Region region{IARURegions::ALL};
        QString description;

        bool operator==(Item const&) const = default;
    };
    using FrequencyItems = QList<Item>;

    // Walks the filtered, sorted rows.
    class const_iterator
    {
    public:
        const_iterator(FrequencyList_v3 const* list, int row) : list_{list}, row_{row} {}
        Item const& operator*() const;
        Item const* operator->() const;
        const_iterator& operator++()
        {
            ++row_;
            return *this;
        }
        bool operator==(const_iterator const&) const = default;

    private:
        FrequencyList_v3 const* list_;
        int row_;
    };

    static constexpr char const* mime_type = "application/norv.Frequencies";

    explicit FrequencyList_v3(Bands const* bands, QObject* parent = nullptr);
    ~FrequencyList_v3() override;

    // Replaces the whole list in one model reset and returns the previous one.
    FrequencyItems frequency_list(FrequencyItems);
    // The whole list in stored order, unfiltered.
    FrequencyItems const& frequency_list() const;
    // The item behind each given index, in the order given.
    FrequencyItems frequency_list(QModelIndexList const& rows) const;
    // Appends, in one insertion, the given items that the list does not hold yet.
    void frequency_list_merge(FrequencyItems const&);

    // Appends the item unless an equal one exists; the new row's index (column 0),
    // invalid when nothing was added or the new row is filtered out.
    QModelIndex add(Item);
    // Removes the first equal item.
    bool remove(Item);
    // Removes the rows of the given indexes; stops at the first failure.
    bool removeDisjointRows(QModelIndexList rows);

    // The row nearest to `f` within f's band, or -1.
    int best_working_frequency(Radio::Frequency f) const;
    // The first row in the named band, or -1.
    int best_working_frequency(QString const& band) const;

    const_iterator find(Radio::Frequency) const;
    const_iterator begin() const;
    const_iterator end() const;

    QSet<QString> filtered_bands() const;
    QSet<QString> all_bands(IARURegions::Region, Modes::Mode) const;

    // The list a new configuration starts with.
    static FrequencyItems const& default_frequency_list();

public slots:
    void filter(IARURegions::Region, Modes::Mode);
    void reset_to_defaults();

protected:
    bool filterAcceptsRow(int source_row, QModelIndex const& source_parent) const override;

private:
    class impl;
    impl* m_; // child object of the proxy

    Item const& item_at(int proxy_row) const;
};

Q_DECLARE_METATYPE(FrequencyList_v2::Item)
Q_DECLARE_METATYPE(FrequencyList_v3::Item)

QDataStream& operator<<(QDataStream&, FrequencyList::Item const&);
QDataStream& operator>>(QDataStream&, FrequencyList::Item&);
QDataStream& operator<<(QDataStream&, FrequencyList_v2::Item const&);
QDataStream& operator>>(QDataStream&, FrequencyList_v2::Item&);
QDataStream& operator<<(QDataStream&, FrequencyList_v3::Item const&);
QDataStream& operator>>(QDataStream&, FrequencyList_v3::Item&);
// The stored lists are read item by item (read_list); Qt's writer writes them.
QDataStream& operator>>(QDataStream&, FrequencyList_v2::FrequencyItems&);
QDataStream& operator>>(QDataStream&, FrequencyList_v3::FrequencyItems&);
QDebug operator<<(QDebug, FrequencyList_v3::Item const&);
