#pragma once

#include <QtGlobal>

#include <array>
#include <vector>

class QMutex;
struct DecodeData;

// The level and spectrum of the received audio, block by block, as the detector
// fills the shared minute buffer: the mean-power and peak level of the new
// samples for the level meter, a 16,384-point power spectrum of the newest
// samples for the waterfall, their running average over the period, and every
// tenth block a flattened and smoothed copy of the average (0 to 50) that the
// waterfall draws as its smoothed trace. GUI thread; the samples are read, and
// the stale tail of the buffer zeroed, under the detector's mutex.
class ReceivedAudio
{
public:
    // Bins 0 to 6825 (up to 4999 Hz) are computed; the last one stays 0.
    static constexpr int binCount = 6827;
    static constexpr float binWidth = 12000.f / 16384.f; // Hz
    using Spectrum = std::array<float, binCount>;

    ReceivedAudio(DecodeData& block, QMutex& blockMutex);

    // Takes the block that ends at sample k of the minute buffer (the detector's
    // count, which may be stale by the time it arrives here). `submode` and
    // `periodSeconds` are the current ones; `smoothing` is the waterfall's
    // smoothing setting, 1 to 7 (other values are taken as the nearest of those).
    // True when the block is complete: the level, the block's spectrum and a
    // decode request for k are then due.
    bool dataSink(qint64 k, int submode, int periodSeconds, int smoothing);

    float rxLevelDb() const { return rxLevelDb_; }
    float rxPeakDb() const { return rxPeakDb_; }
    // The newest block's power spectrum, times 1000.
    Spectrum const& blockSpectrum() const { return blockSpectrum_; }
    Spectrum const& averageSpectrum() const { return averageSpectrum_; }
    Spectrum const& flatSpectrum() const { return flatSpectrum_; }
    // Spectra accumulated since the period or the minute began.
    int spectrumCount() const { return spectrumCount_; }

private:
    static constexpr int fftSize = 16384;
    static constexpr int noBlockYet = 999999999;

    void measureLevel(int from, int to);
    void computeSpectrum();
    void smoothSpectrum(int smoothing);

    DecodeData& block_;
    QMutex& blockMutex_;

    int lastSampleIndex_ = noBlockYet;
    int lastDecodeCycle_ = -1;
    int fftEndIndex_ = 0;
    int spectrumCount_ = 0;
    float rxLevelDb_ = 0.f;
    float rxPeakDb_ = 0.f;
    Spectrum spectrumSum_{};
    Spectrum blockSpectrum_{};
    Spectrum averageSpectrum_{};
    Spectrum flatSpectrum_{};
    std::vector<float> fftInput_;
};
