#pragma once

#include "base/Radio.h"

#include <QDataStream>
#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QModelIndexList>
#include <QSortFilterProxyModel>
#include <QString>

class Bands;
class QDebug;

// The band-hop schedule: rows of band, dial frequency, daily UTC time window and
// antenna description, which the main window follows when automatic band
// switching is on. The proxy sorts on the user role and filters nothing.
class StationList final : public QSortFilterProxyModel
{
public:
    struct Station
    {
        QString band;
        Radio::Frequency frequency{};
        QDateTime switch_at; // only the time of day counts; UTC
        QDateTime until;     // only the time of day counts; UTC
        QString description;

        bool operator==(Station const&) const;
    };
    using Stations = QList<Station>;

    static constexpr char const* descriptions_mime_type = "application/norv.antenna-descriptions";

    explicit StationList(Bands const* bands, QObject* parent = nullptr);
    StationList(Bands const* bands, Stations stations, QObject* parent = nullptr);
    ~StationList() override;

    // Replaces the whole schedule in one model reset and returns the previous one.
    Stations station_list(Stations);
    // The whole schedule in stored order.
    Stations const& station_list() const;

    // Appends the station unless an equal one exists; the new row's index
    // (column 0), or an invalid index.
    QModelIndex add(Station);
    // Removes the first equal station.
    bool remove(Station);
    // Removes the rows of the given indexes; stops at the first failure.
    bool removeDisjointRows(QModelIndexList rows);

private:
    class impl;
    impl* m_; // child object of the proxy
};

Q_DECLARE_METATYPE(StationList::Station)

QDataStream& operator<<(QDataStream&, StationList::Station const&);
QDataStream& operator>>(QDataStream&, StationList::Station&);
// The stored schedule is read station by station (read_list); Qt's writer writes it.
QDataStream& operator>>(QDataStream&, StationList::Stations&);
QDebug operator<<(QDebug, StationList::Station const&);
