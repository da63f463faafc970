/*
 * Keeps one worked flag per entity text. init fills the table with false, setAsWorked only raises
 * flags for texts already there, and the counts are read from the table as it stands.
 */
#include "CountriesWorked.h"

#include <algorithm>

void CountriesWorked::init(QList<QString> const& countryNames)
{
    _data.clear();
    for (auto const& name : countryNames)
        _data.insert(name, false);
}

void CountriesWorked::setAsWorked(QString const& countryName)
{
    if (auto const it = _data.find(countryName); it != _data.end())
        it.value() = true;
}

bool CountriesWorked::getHasWorked(QString const& countryName) const
{
    return _data.value(countryName, false);
}

qint64 CountriesWorked::getWorkedCount() const
{
    // Counts by walking every flag, so the cost grows with the number of entities.
    return std::count(_data.cbegin(), _data.cend(), true);
}

qint64 CountriesWorked::getSize() const
{
    return _data.size();
}
