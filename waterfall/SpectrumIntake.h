#pragma once

#include "waterfall/WF.h"

#include <QMutex>
#include <QMutexLocker>

#include <array>

// The waterfall's intake of received spectra. Spectra of linear power, one
// value per FFT bin from 0 Hz, are summed until a chosen number have arrived;
// the sum is then reduced to one line of pixel values in dB:
//
//   line[j] = 10 log10(bpp * sum over k < bpp of sum[i0 + j bpp + k] / n)
//
// with i0 the bin of the start frequency and n the number summed. The line has
// trunc(5000 / (df bpp)) pixels, at most 2048. A pixel with a bin outside the
// spectrum, and every pixel past the line's length, holds -inf, the lowest
// level: nothing was received there, and no earlier line shows through.
//
// Safe to use from any thread: the sum, the line and the flags are guarded by
// one lock, held also while the newest line is drawn.
class SpectrumIntake
{
public:
    static constexpr int binCount = 6827;
    static constexpr int lineLength = 2048;
    using Spectrum = std::array<float, binCount>;
    using Line = std::array<float, lineLength>;

    SpectrumIntake();

    // Adds one spectrum; completes a line once `average` spectra are summed.
    void add(Spectrum const& spectrum, float df, int average, int binsPerPixel, int startFreq);

    // Calls draw(line, flags) with the newest line and the flags gathered since
    // the previous call, under the lock, then clears the flags.
    template <typename Draw> void drawNewest(Draw&& draw)
    {
        QMutexLocker lock{&m_lock};
        draw(m_line, m_sink);
        m_sink = {};
    }

    // Pixels of a line for the bin width df and bins per pixel.
    static int pixelCount(float df, int binsPerPixel);

private:
    void reduce(float df, int binsPerPixel, int startFreq);

    QMutex m_lock;
    Spectrum m_sum{};
    int m_sumCount = 0;
    Line m_line{};
    WF::SinkFlags m_sink;
};
