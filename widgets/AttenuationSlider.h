#pragma once

#include <QSlider>

// The output-attenuation slider: a vertical QSlider that paints its own groove,
// the filled part below the handle, the ticks, and the attenuation in dB on the
// handle. Its value is the attenuation in tenths of a dB.
class AttenuationSlider : public QSlider
{
public:
    using QSlider::QSlider;

    // Vertical position of the handle's top for a value.
    int yValue(int value) const;

    // The handle's text for a value: the attenuation as a negative level in dB
    // (100 shows -10, 25 shows -2.5).
    static QString levelText(int value);

protected:
    void paintEvent(QPaintEvent* event) override;
};
