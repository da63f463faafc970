#pragma once

// The worked flag of every DXCC entity, keyed by the entity texts of the
// country file ("Guantanamo Bay; KG4; NA").

#include <QHash>
#include <QList>
#include <QString>

class CountriesWorked
{
public:
    // Every text of the list, each once, not worked.
    void init(QList<QString> const& countryNames);

    // Marks a known text as worked; an unknown text is ignored.
    void setAsWorked(QString const& countryName);

    bool getHasWorked(QString const& countryName) const;
    qint64 getWorkedCount() const;
    qint64 getSize() const;

private:
    QHash<QString, bool> _data;
};
