#pragma once

#include <QDataStream>
#include <QList>
#include <QLocale>
#include <QMetaType>
#include <QString>
#include <QVariant>

// The value types in which the program carries radio frequencies, their megahertz
// text forms, and the callsign helpers shared by the models, views and loggers.
namespace Radio {

using Frequency = quint64;     // Hz
using FrequencyDelta = qint64; // Hz

// A list of frequencies. A type of its own rather than a name for QList<Frequency>,
// so that a stored list is read through its own reader below: Qt's reader for
// lists reserves room for whatever count the stored data claims before it reads
// an item, gigabytes for a damaged value.
class Frequencies : public QList<Frequency>
{
public:
    using QList<Frequency>::QList;
};

// Reads item by item, so what it takes is bounded by the bytes the stream holds;
// a list cut short reads as empty. Written as Qt writes lists.
QDataStream& operator>>(QDataStream&, Frequencies&);

// Registers "Frequency", "FrequencyDelta" and "Frequencies"; called once at start-up.
void register_types();

// Converts a number, or a number written in `locale`, times 10^scale, to whole Hz
// (halves away from zero). A value that does not convert, or whose result lies
// outside the type's range, gives 0, and false through `ok` when it is given.
Frequency frequency(QVariant const& value, int scale, bool* ok = nullptr,
                    QLocale const& locale = QLocale{});
FrequencyDelta frequency_delta(QVariant const& value, int scale, bool* ok = nullptr,
                               QLocale const& locale = QLocale{});

// Megahertz with exactly six decimals, such as "14.078000".
QString frequency_MHz_string(Frequency, QLocale const& locale = QLocale{});
QString frequency_MHz_string(FrequencyDelta, QLocale const& locale = QLocale{});

// The same with a no-break space before the last three digits: "14.078 000".
QString pretty_frequency_MHz_string(Frequency, QLocale const& locale = QLocale{});
QString pretty_frequency_MHz_string(FrequencyDelta, QLocale const& locale = QLocale{});

bool is_callsign(QString const&);
bool is_compound_callsign(QString const&);

// The longer part of a compound callsign (the right one on equal lengths), upper-cased.
QString base_callsign(QString);

// The part of a callsign that names its country or entity.
QString effective_prefix(QString);

} // namespace Radio
