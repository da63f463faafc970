#pragma once

// The main window's memory of past contacts: whether a callsign was logged
// before (on a band or on any), what the log holds about it, and which DXCC
// entities have been worked. It joins the ADIF log "skyloom_log.adi", the
// country file and the table of worked entities, all kept in memory; init
// rebuilds it from the two files and it never writes a file.
//
// Both files are read from the application's writable data directory
// (QStandardPaths::AppLocalDataLocation). A "cty.dat" there takes the place of
// the copy compiled into the program, unless it cannot be read or holds no
// entity, in which case the compiled-in copy is used.

#include "logging/ADIF.h"
#include "logging/CountriesWorked.h"
#include "logging/CountryDat.h"

#include <QString>

class LogBook
{
public:
    // The compiled-in country file.
    static constexpr char const* builtInCountryFile = ":/VELOX_Include/cty.dat";

    // Reads the country file and the ADIF log anew and marks the entities of the
    // logged callsigns as worked.
    void init();

    // True when the log holds a record of callsign whose band is band (case
    // ignored) or empty; an empty band means any band.
    bool hasWorkedBefore(QString const& callsign, QString const& band) const;

    // Fills each of grid, date, name and comment that is empty on entry from the
    // callsign's most recent record that has a value for it. True when the
    // callsign has a record; an empty callsign changes nothing.
    bool findCallDetails(QString callsign, QString& grid, QString& date, QString& name,
                         QString& comment) const;

    // The callsign's entity text ("where?" when the country file knows none),
    // whether the callsign was logged before on any band and whether its entity
    // was worked before. An empty callsign changes nothing.
    void match(QString callsign, QString& countryName, bool& callWorkedBefore,
               bool& countryWorkedBefore) const;

    // A contact just logged (and already written to the file by the caller):
    // adds its record and marks its entity as worked.
    void addAsWorked(QString callsign, QString band, QString mode, QString submode, QString grid,
                     QString date, QString name, QString comment);

private:
    void _loadCountries(QString const& userFile);
    void _setAlreadyWorkedFromLog();

    CountryDat _countries;
    CountriesWorked _worked;
    ADIF _log;
};
