#pragma once

#include <QAbstractListModel>
#include <QDataStream>
#include <QString>

// The operating modes that a working frequency can be tagged with, as a list
// model for combo boxes and cell editors. Settings store a mode by its key name.
class Modes final : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Mode { ALL, VELOX, MODES_END_SENTINAL_AND_COUNT };
    Q_ENUM(Mode)

    explicit Modes(QObject* parent = nullptr);

    // The display name of a mode ("VELOX"), for the values ALL and VELOX.
    static char const* name(Mode);
    // The mode whose display name is exactly `name`; any other text gives ALL.
    static Mode value(QString const& name);

    int rowCount(QModelIndex const& parent = QModelIndex{}) const override;
    QVariant data(QModelIndex const&, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation, int role = Qt::DisplayRole) const override;
};

QDataStream& operator<<(QDataStream&, Modes::Mode);
QDataStream& operator>>(QDataStream&, Modes::Mode&);
QString enum_to_qstring(Modes::Mode);
