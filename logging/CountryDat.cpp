#include "CountryDat.h"

#include "base/Radio.h"

#include <QFile>
#include <QStringView>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {

// The primary prefix field: columns 70 to 75, with its closing ':'.
constexpr qsizetype primaryPrefixColumn = 69;
constexpr qsizetype primaryPrefixWidth = 6;
constexpr qsizetype continentColumn = 36;

QString primaryPrefix(QString const& line)
{
    QStringView field = QStringView{line}.mid(primaryPrefixColumn, primaryPrefixWidth);
    if (qsizetype const colon = field.indexOf(u':'); colon >= 0)
        field = field.first(colon);
    return field.trimmed().toString();
}

} // namespace

void CountryDat::init(QString filename)
{
    _filename = std::move(filename);
    _data.clear();
}

void CountryDat::load()
{
    _data.clear();
    _countryNames.clear();
    QFile file{_filename};
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in{&file};
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        QString const entityLine = in.readLine();
        if (in.atEnd())
            break; // an entity without a prefix line
        QString prefixLine = in.readLine();
        QString const name = _extractName(entityLine);
        if (name.isEmpty())
            continue; // the pair is dropped
        QString const country = name + "; "_L1 + primaryPrefix(entityLine) + "; "_L1 +
                                entityLine.mid(continentColumn, 2);
        _countryNames.append(country);

        bool more = false;
        QStringList entries = _extractPrefix(prefixLine, more);
        while (more && !in.atEnd()) {
            QString line = in.readLine();
            entries += _extractPrefix(line, more);
        }
        for (auto const& entry : std::as_const(entries)) {
            if (!entry.isEmpty())
                _data.insert(entry, country);
        }
    }
}

QString CountryDat::find(QString callsign) const
{
    callsign = callsign.toUpper();
    if (callsign.isEmpty())
        return {};
    if (auto const exact = _data.constFind(u'=' + callsign); exact != _data.cend())
        return exact.value();
    QString const prefix = Radio::effective_prefix(callsign);
    for (qsizetype n = prefix.size(); n > 0; --n) {
        if (auto const it = _data.constFind(prefix.left(n)); it != _data.cend())
            return fixup(it.value(), prefix);
    }
    return {};
}

QString CountryDat::fixup(QString country, QString const& callsign) const
{
    // KG4 followed by two letters is Guantanamo Bay; the same prefix with one or
    // three letters is issued in the United States. The file lists the whole of
    // KG4 under Guantanamo Bay, so correct to whatever entity it gives prefix K.
    if (!callsign.startsWith("KG4"_L1) || callsign.size() == 3 || callsign.size() == 5)
        return country;
    QString const guantanamo = _data.value(u"KG4"_s);
    QString const unitedStates = _data.value(u"K"_s);
    if (!guantanamo.isEmpty() && !unitedStates.isEmpty() && country == guantanamo)
        return unitedStates;
    return country;
}

QStringList CountryDat::getCountryNames() const
{
    return _countryNames;
}

QString CountryDat::_extractName(QString const& line) const
{
    qsizetype const colon = line.indexOf(u':');
    return colon < 0 ? QString{} : line.left(colon);
}

// Removes every run from open through the next close, in one pass. An opening
// that no close follows runs to the end of its entry (the next ',' or ';'), so
// the list around it keeps its shape.
void CountryDat::_removeBrackets(QString& line, QString const& open, QString const& close) const
{
    QString kept;
    kept.reserve(line.size());
    bool closeAhead = true; // false once a search for close has reached the end
    qsizetype pos = 0;
    for (;;) {
        qsizetype const start = line.indexOf(open, pos);
        if (start < 0) {
            kept += QStringView{line}.sliced(pos);
            break;
        }
        kept += QStringView{line}.sliced(pos, start - pos);
        qsizetype const end = closeAhead ? line.indexOf(close, start + open.size()) : -1;
        if (end >= 0) {
            pos = end + close.size();
            continue;
        }
        closeAhead = false;
        pos = start + open.size();
        while (pos < line.size() && line[pos] != u',' && line[pos] != u';')
            ++pos;
    }
    line = kept;
}

QStringList CountryDat::_extractPrefix(QString& line, bool& more) const
{
    line.removeIf([](QChar c) { return c.isSpace(); });
    _removeBrackets(line, u"("_s, u")"_s);
    _removeBrackets(line, u"["_s, u"]"_s);
    _removeBrackets(line, u"<"_s, u">"_s);
    _removeBrackets(line, u"~"_s, u"~"_s);
    qsizetype const end = line.indexOf(u';');
    more = end < 0;
    if (!more)
        line.truncate(end);
    return line.split(u',');
}
