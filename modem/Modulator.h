#pragma once

#include "modem/AudioDevice.h"

#include <QPointer>

#include <atomic>

class SoundOutput;

// Transmit audio source: a phase-continuous sine stepping through the tones of
// itone at 48 kHz, the first symbol placed at the submode's start delay after a
// period boundary of the drift-corrected clock. Also makes the tune carrier.
// Nothing sounds before the transmit delay after push-to-talk is over (the
// rig's and an amplifier's relays switch in it): a frame whose delay runs past
// its first symbol's time loses the symbols whose time is over by then and
// ends where it would have, as does one started late.
class Modulator : public AudioDevice
{
    Q_OBJECT

public:
    enum ModulatorState { Synchronizing, Active, Idle };

    explicit Modulator(QObject* parent = nullptr);

    ModulatorState state() const { return m_state.load(); }
    void close() override;
    qint64 bytesAvailable() const override { return 8000; }

public slots:
    void setAudioFrequency(double audioFrequency);
    // tx_delay in seconds; pttMs, when push-to-talk was keyed for this
    // transmission, in ms since the epoch on the drift-corrected clock.
    void start(double audioFrequency, int submode, double tx_delay, qint64 pttMs,
               SoundOutput* stream, AudioDevice::Channel channel);
    void stop(bool quick = false);
    void tune(bool state = true);

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    static constexpr int outputRate = 48000;
    static constexpr int decimation = 4; // output samples per decoder sample

    void closeStream();
    double envelope(unsigned sample) const;

    QPointer<SoundOutput> m_stream;
    std::atomic<ModulatorState> m_state{Idle};
    bool m_quickClose = false;
    bool m_tuning = false;
    double m_audioFrequency = 0;
    double m_previousFrequency = 0;
    double m_toneSpacing = 0;
    double m_phase = 0;
    double m_phaseStep = 0;
    double m_amplitude = 32767;
    double m_samplesPerSymbol = 0;
    qint64 m_silentFrames = 0;
    unsigned m_sampleCounter = 0;
    int m_currentSymbol = -1;
};
