#pragma once

// The country file cty.dat: turns a callsign into the DXCC entity it belongs to.
//
// The file is a sequence of entities, each an entity line followed by one or
// more prefix lines:
//
//   United States of America: 05:  08:  NA:   37.60:    91.87:     5.0:  K:
//       AA,AB,AC,K,N,W,=KG4SRK(4)[7],
//       =W1AW;
//
// The entity line has fixed columns ended by ':': the name before the first
// ':', the continent in columns 37 and 38 and the primary prefix from column 70.
// The prefix list is separated by ',' and ends with ';'. An entry is a prefix or
// "=" and a whole callsign, optionally followed by overrides that are dropped
// here: "(CQ zone)", "[ITU zone]", "<lat/lon>" and "~time offset~".
//
// An entity is named by its entity text, "name; primary prefix; continent"
// ("Guantanamo Bay; KG4; NA"), which the worked-before table uses as its key.
//
// Loading ends for any input: an override that never closes runs to the end
// of its entry, and a list that the end of the file cuts off keeps the entries
// read so far. It costs time and memory in proportion to the file.

#include <QHash>
#include <QString>
#include <QStringList>

class CountryDat
{
public:
    // Stores the file to read (a path or a Qt resource path) and empties the
    // prefix table; the entity list stays until the next load.
    void init(QString filename);

    // Reads the file; a file that cannot be opened leaves both tables empty.
    void load();

    // The entity text for a callsign, in any letter case: an exact-call entry
    // first, else the longest leading part of the callsign's effective prefix
    // (Radio::effective_prefix) that the file lists. Empty when nothing matches.
    QString find(QString callsign) const;

    // Applies the KG4 rule to an entity text found by prefix for callsign (or
    // effective prefix): a KG4 callsign that is neither five characters long nor
    // the bare prefix "KG4" belongs to the entity of prefix "K", not to
    // Guantanamo Bay. Exact-call entries are never corrected.
    QString fixup(QString country, QString const& callsign) const;

    // One entity text per entity read, in file order.
    QStringList getCountryNames() const;

private:
    QString _extractName(QString const& line) const;
    void _removeBrackets(QString& line, QString const& open, QString const& close) const;
    QStringList _extractPrefix(QString& line, bool& more) const;

    QString _filename;
    QStringList _countryNames;
    QHash<QString, QString> _data; // prefix or "=" callsign -> entity text
};
