/*
 * Sums spectra under a lock and, once enough have arrived, reduces the sum to one line in dB. It
 * also raises the flags that drawNewest hands to the caller and then clears.
 */
#include "waterfall/SpectrumIntake.h"

#include <algorithm>
#include <cmath>
#include <limits>

SpectrumIntake::SpectrumIntake() = default;

int SpectrumIntake::pixelCount(float df, int binsPerPixel)
{
    // With df 2 and binsPerPixel 1 this gives 2500 pixels, limited to 2048; with binsPerPixel 2 it
    // gives 1250. A binsPerPixel below 1 counts as 1, and a negative or NaN result also gives 0.
    float const pixels = 5000.f / (df * static_cast<float>(std::max(binsPerPixel, 1)));
    // Limited before it becomes an integer: a bin width of 0 would give infinity.
    if (!(pixels >= 1.f))
        return 0;
    return pixels >= lineLength ? lineLength : static_cast<int>(pixels);
}

void SpectrumIntake::add(Spectrum const& spectrum, float df, int average, int binsPerPixel,
                         int startFreq)
{
    QMutexLocker lock{&m_lock};
    // The first spectrum of a batch replaces the sum, so the previous batch's sum needs no
    // clearing.
    if (m_sumCount == 0)
        m_sum = spectrum;
    else
        std::transform(m_sum.begin(), m_sum.end(), spectrum.begin(), m_sum.begin(),
                       [](float sum, float value) { return sum + value; });
    m_sink |= WF::Sink::NewSpectrum;
    // An average of 1 or less completes a line with every spectrum.
    if (++m_sumCount >= average)
        reduce(df, binsPerPixel, startFreq);
}

void SpectrumIntake::reduce(float df, int binsPerPixel, int startFreq)
{
    auto const bins = static_cast<long long>(std::max(binsPerPixel, 1));
    auto const n = static_cast<float>(m_sumCount);
    auto const pixels = pixelCount(df, binsPerPixel);
    // Adding 0.5 before truncation rounds to the nearest bin: startFreq 501 with df 2 gives 251.0,
    // so bin 251.
    float const start = static_cast<float>(startFreq) / df + 0.5f;
    // An absurd start frequency lies wholly outside the spectrum either way.
    auto const firstBin =
        std::isfinite(start) ? static_cast<long long>(std::clamp(start, -1.0e9f, 1.0e9f)) : -1LL;
    constexpr float nothing = -std::numeric_limits<float>::infinity();

    for (int j = 0; j < pixels; ++j) {
        auto const first = firstBin + j * bins;
        // A pixel gets a level only when every one of its bins lies within the spectrum.
        if (first < 0 || first + bins > binCount) {
            m_line[static_cast<std::size_t>(j)] = nothing;
            continue;
        }
        float s = 0;
        for (auto i = first; i < first + bins; ++i)
            s += m_sum[static_cast<std::size_t>(i)] / n;
        m_line[static_cast<std::size_t>(j)] = 10.f * std::log10(s * static_cast<float>(bins));
    }
    std::fill(m_line.begin() + pixels, m_line.end(), nothing);

    m_sumCount = 0;
    m_sink |= WF::Sink::LineComplete;
}
