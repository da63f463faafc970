#pragma once

// Types the waterfall shares with its panel, the plotter and the settings file.

#include <QFlags>
#include <QObject>

class QDataStream;

namespace WF {
Q_NAMESPACE

// Handed with every waterfall line from the panel to the plotter.
enum class Sink : int {
    NewSpectrum = 0x1,  // a spectrum arrived since the previous draw
    LineComplete = 0x2, // an averaged line is complete (always with NewSpectrum)
};
Q_DECLARE_FLAGS(SinkFlags, Sink)
Q_DECLARE_OPERATORS_FOR_FLAGS(SinkFlags)

// The kind of 2D spectrum under the waterfall; the settings file holds it by key name.
enum class Spectrum : int {
    Current = 0,    // the newest waterfall line
    Cumulative = 1, // the mean power of the period, in dB
    LinearAvg = 2,  // the flattened, smoothed mean of the period, linear
};
Q_ENUM_NS(Spectrum)

QDataStream& operator<<(QDataStream& stream, Spectrum spectrum);
QDataStream& operator>>(QDataStream& stream, Spectrum& spectrum);

// Makes the waterfall's stored types known by name: the spectrum kind and the
// palette's colour list ("WF::Palette::Colours", beside the settings' "Colours").
// Called once at start-up with the settings types, before any settings are read.
void register_types();

} // namespace WF
