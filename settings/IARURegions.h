#pragma once

#include <QAbstractListModel>
#include <QDataStream>
#include <QString>

// The IARU regions that a working frequency or the station can be tagged with,
// as a list model for combo boxes and cell editors. Settings store a region by
// its key name.
class IARURegions final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Region : int { ALL, R1, R2, R3, SENTINAL };
    Q_ENUM(Region)

    explicit IARURegions(QObject* parent = nullptr);

    // The display name of a region ("Region 1"), for the values ALL to R3.
    static char const* name(Region);
    // The region whose display name is exactly `name`; any other text gives ALL.
    static Region value(QString const& name);

    int rowCount(QModelIndex const& parent = QModelIndex{}) const override;
    QVariant data(QModelIndex const&, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation, int role = Qt::DisplayRole) const override;
};

QDataStream& operator<<(QDataStream&, IARURegions::Region);
QDataStream& operator>>(QDataStream&, IARURegions::Region&);
QString enum_to_qstring(IARURegions::Region);
