#include "engine/ReceivedAudio.h"

#include "dsp/fft.h"
#include "engine/EngineLogging.h"
#include "engine/SpectrumSmoothing.h"
#include "modem/DecodeData.h"
#include "modem/VeloxSubmode.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>

namespace {

// Two spectra per 6192 samples: the count the period's average starts from.
constexpr int samplesPerTwoSpectra = 6192;
// The block size the window sets for the VELOX submodes.
constexpr int spectrumStep = 3096;
// Blocks ending before this sample are too early to measure.
constexpr int firstUsableSample = 2048;
// Bins that are computed (0 to 4999 Hz).
constexpr int computedBins = ReceivedAudio::binCount - 1;
// The flattened trace is scaled between its floor in 500 to 2700 Hz and its top.
constexpr int floorFromBin = 682;
constexpr int floorToBin = 3686;
// Low bins, below about 183 Hz, are left out of the trace.
constexpr int quietBins = 250;

// Half-widths of the smoother for the waterfall's settings 1 to 7.
constexpr int smoothingWidths[] = {1, 2, 4, 9, 18, 36, 72};

} // namespace

ReceivedAudio::ReceivedAudio(DecodeData& block, QMutex& blockMutex)
    : block_(block), blockMutex_(blockMutex), fftInput_(fftSize)
{
}

bool ReceivedAudio::dataSink(qint64 writeIndex, int submode, int periodSeconds, int smoothing)
{
    int const k = int(writeIndex);
    if (lastSampleIndex_ == noBlockYet) {
        spectrumCount_ = 2 * (k / samplesPerTwoSpectra);
        fftEndIndex_ = k;
        lastSampleIndex_ = k;
    }

    int const cycle = VELOX::Submode::computeCycleForDecode(submode, k);
    if (cycle != lastDecodeCycle_) {
        qCDebug(decoder_velox) << "period loop, resetting ssum";
        spectrumSum_.fill(0.f);
    }
    lastDecodeCycle_ = cycle;
    int const spectraPerPeriod = 2 * (periodSeconds * RX_SAMPLE_RATE / samplesPerTwoSpectra);
    if (spectraPerPeriod > 0)
        spectrumCount_ %= spectraPerPeriod;

    if (k < firstUsableSample) {
        spectrumCount_ = 0;
        fftEndIndex_ = k;
        return false;
    }
    if (k <= RX_SAMPLE_COUNT) {
        if (k < lastSampleIndex_) {
            // A new minute: the average starts again, and what is left of the
            // previous minute is cleared so that it is not decoded twice. The
            // detector may have written further blocks of the new minute since
            // it announced k; those stay.
            fftEndIndex_ = 0;
            spectrumSum_.fill(0.f);
            spectrumCount_ = 0;
            QMutexLocker lock(&blockMutex_);
            int const written = block_.params.write_index;
            if (written >= k && written < RX_SAMPLE_COUNT)
                std::fill(block_.samples + written, block_.samples + RX_SAMPLE_COUNT, 0);
        }
        if (k > lastSampleIndex_) {
            measureLevel(lastSampleIndex_, k);
        } else {
            rxLevelDb_ = 0.f;
            rxPeakDb_ = 0.f;
        }
        lastSampleIndex_ = k;
        fftEndIndex_ += spectrumStep;
        computeSpectrum();
        if (spectrumCount_ % 10 == 0)
            smoothSpectrum(smoothing);
    }
    fftEndIndex_ = k;
    return spectrumCount_ >= 1;
}

void ReceivedAudio::measureLevel(int from, int to)
{
    double sumOfSquares = 0.;
    int peak = 0;
    {
        QMutexLocker lock(&blockMutex_);
        for (int i = from; i < to; ++i) {
            int const sample = block_.samples[i];
            sumOfSquares += double(sample) * sample;
            peak = std::max(peak, std::abs(sample));
        }
    }
    rxLevelDb_ = sumOfSquares > 0. ? float(10. * std::log10(sumOfSquares / (to - from))) : 0.f;
    rxPeakDb_ = peak > 0 ? float(20. * std::log10(double(peak))) : 0.f;
}

void ReceivedAudio::computeSpectrum()
{
    {
        QMutexLocker lock(&blockMutex_);
        for (int j = 0; j < fftSize; ++j) {
            int const p = fftEndIndex_ - fftSize + j;
            fftInput_[j] = p >= 0 && p < RX_SAMPLE_COUNT ? 0.1f * block_.samples[p] : 0.f;
        }
    }
    ++spectrumCount_;
    std::vector<veloxcore::fft::cfloat> bins(fftSize / 2 + 1);
    veloxcore::fft::real_forward(fftSize, fftInput_.data(), bins.data());

    constexpr float scale = 1.f / (1 << 28);
    for (int i = 0; i < computedBins; ++i) {
        float const power = std::norm(bins[i]) * scale;
        spectrumSum_[i] += power;
        blockSpectrum_[i] = 1000.f * power;
    }
    for (int i = 0; i < computedBins; ++i)
        averageSpectrum_[i] = spectrumSum_[i] / float(spectrumCount_);
}

void ReceivedAudio::smoothSpectrum(int smoothing)
{
    // The waterfall offers 1 to 7; a stored value outside that reads as the nearest.
    int const width = smoothingWidths[std::clamp(smoothing, 1, 7) - 1];
    std::span<float const> const average(averageSpectrum_.data(), computedBins);
    std::span<float> const flat(flatSpectrum_.data(), computedBins);
    flat1(average, 4 * std::min(10 * width, 150), flat);
    if (width >= 2) {
        std::array<float, computedBins> once{};
        smo(flat, once, width);
        smo(once, flat, width);
    }
    std::fill(flatSpectrum_.begin(), flatSpectrum_.begin() + quietBins, 0.f);

    float const floor =
        *std::min_element(flatSpectrum_.begin() + floorFromBin, flatSpectrum_.begin() + floorToBin);
    float const top =
        *std::max_element(flatSpectrum_.begin(), flatSpectrum_.begin() + computedBins);
    float const gain = top > floor ? 50.f / (top - floor) : 0.f;
    for (float& value : flatSpectrum_)
        value = std::max(0.f, (value - floor) * gain);
}
