/*
 * Builds the contact memory from two files. init loads the country file first, because the worked
 * table is seeded with its entity texts and every entity lookup needs it; it then reads the ADIF
 * log and marks the entities of its calls. Callsign questions go to the ADIF records and entity
 * questions to CountryDat and CountriesWorked. addAsWorked keeps those in step after a new contact
 * without touching any file.
 */
#include "LogBook.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(logbook_velox, "logbook.velox", QtWarningMsg)

void LogBook::init()
{
    QDir const dataDir{QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)};
    _loadCountries(dataDir.absoluteFilePath("cty.dat"));
    // The table has to be seeded before _setAlreadyWorkedFromLog, because setAsWorked ignores
    // texts the table does not hold.
    _worked.init(_countries.getCountryNames());
    _log.init(dataDir.absoluteFilePath("skyloom_log.adi"));
    _log.load();
    _setAlreadyWorkedFromLog();
}

void LogBook::_loadCountries(QString const& userFile)
{
    if (QFileInfo::exists(userFile)) {
        _countries.init(userFile);
        _countries.load();
        // An empty entity list is taken as a file that could not be used. A missing user file
        // skips straight to the built-in copy, without a warning.
        if (!_countries.getCountryNames().isEmpty())
            return;
        qCWarning(logbook_velox).noquote()
            << userFile << "cannot be read or lists no entity; using the built-in country file";
    }
    _countries.init(builtInCountryFile);
    _countries.load();
}

bool LogBook::hasWorkedBefore(QString const& callsign, QString const& band) const
{
    return _log.match(callsign, band);
}

bool LogBook::findCallDetails(QString callsign, QString& grid, QString& date, QString& name,
                              QString& comment) const
{
    if (callsign.isEmpty())
        return false;
    auto const records = _log.find(callsign);
    for (auto const& qso : records) {
        // Each output keeps the first non-empty value met in the records. A value the caller
        // already filled is left as it is.
        if (grid.isEmpty())
            grid = qso.grid;
        if (date.isEmpty())
            date = qso.date;
        if (name.isEmpty())
            name = qso.name;
        if (comment.isEmpty())
            comment = qso.comment;
    }
    return !records.isEmpty();
}

void LogBook::match(QString callsign, QString& countryName, bool& callWorkedBefore,
                    bool& countryWorkedBefore) const
{
    if (callsign.isEmpty())
        return;
    callWorkedBefore = _log.match(callsign, QString{});
    countryName = _countries.find(callsign);
    if (countryName.isEmpty()) {
        // An unknown entity gets the "where?" placeholder, and countryWorkedBefore is forced to
        // false rather than left as the caller had it.
        countryName = "where?";
        countryWorkedBefore = false;
    } else {
        countryWorkedBefore = _worked.getHasWorked(countryName);
    }
}

void LogBook::addAsWorked(QString callsign, QString band, QString mode, QString submode,
                          QString grid, QString date, QString name, QString comment)
{
    _log.add(callsign, band, mode, submode, grid, date, name, comment);
    // A callsign the country file cannot place is still recorded but marks no entity.
    if (QString const country = _countries.find(callsign); !country.isEmpty())
        _worked.setAsWorked(country);
}

void LogBook::_setAlreadyWorkedFromLog()
{
    // Each logged callsign is looked up in turn; a repeated call only sets an already raised flag
    // again.
    for (auto const& callsign : _log.getCallList()) {
        if (QString const country = _countries.find(callsign); !country.isEmpty())
            _worked.setAsWorked(country);
    }
}
