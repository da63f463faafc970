/*
 * Produces transmit audio on demand. start uses the drift-corrected clock to work out how many
 * silent frames come before the first audible sample and how far into the frame to begin. readData
 * then fills each buffer the stream asks for with that silence, followed by a phase-continuous
 * sine whose frequency follows each symbol's tone from itone. The state goes from Synchronizing to
 * Active when the silence is used up, and to Idle on close. With tuning on, one unfaded carrier is
 * sent instead of the frame; stop closes the output stream either quickly or normally.
 */
#include "modem/Modulator.h"

#include "base/DriftingDateTime.h"
#include "modem/SoundOutput.h"
#include "modem/VeloxEncode.h"
#include "modem/VeloxSubmode.h"

#include <QLoggingCategory>

#include <algorithm>
#include <cmath>
#include <numbers>

Q_LOGGING_CATEGORY(modulator_velox, "modulator.velox", QtWarningMsg)

namespace {

constexpr double twoPi = 2 * std::numbers::pi;
// Symbols per frame; a symbol lasts decimation * m_samplesPerSymbol output samples.
constexpr int frameSymbols = VELOX_SYMBOL_COUNT;
// The tune carrier ends after this many decoder symbol lengths of output
// samples: at 48 kHz, a quarter as many output symbols (400 s for Normal).
constexpr int tuneLengthInSymbolSamples = 9999;
// Share of the last symbol over which the frame fades out to avoid a key click.
constexpr double taperFraction = 0.068;

// Used only in log messages; start calls it only when the state is not Idle.
const char* stateName(Modulator::ModulatorState state)
{
    switch (state) {
    case Modulator::Synchronizing:
        return "Synchronizing";
    case Modulator::Active:
        return "Active";
    default:
        return "??What??";
    }
}

} // namespace

Modulator::Modulator(QObject* parent) : AudioDevice(parent) {}

// readData compares this with m_previousFrequency, so a change is applied at the next output
// sample, even mid-symbol.
void Modulator::setAudioFrequency(double audioFrequency)
{
    m_audioFrequency = audioFrequency;
}

void Modulator::start(double audioFrequency, int submode, double tx_delay, qint64 pttMs,
                      SoundOutput* stream, AudioDevice::Channel channel)
{
    // A transmission already running is stopped before all of its counters are reset.
    if (m_state != Idle) {
        qCDebug(modulator_velox) << "Modulator does not find itself in state idle, but"
                                 << stateName(m_state) << "so calling stop()";
        stop(false);
    }

    m_quickClose = false;
    m_audioFrequency = audioFrequency;
    m_samplesPerSymbol = VELOX::Submode::samplesForOneSymbol(submode);
    m_toneSpacing = VELOX::Submode::toneSpacing(submode);
    m_amplitude = 32767;
    m_previousFrequency = 0;
    m_phase = 0;
    m_silentFrames = 0;
    m_sampleCounter = 0;
    // -1 matches no symbol, so the first sample always computes the phase step.
    m_currentSymbol = -1;

    const qint64 now = driftedCurrentMSecsSinceEpoch();
    // tx_delay comes in seconds; rounding to ms gives 0.2 s as 200 ms.
    const qint64 txDelayMs = std::llround(tx_delay * 1000);
    // The first moment anything may sound.
    const qint64 audible = std::max(now, pttMs + txDelayMs);
    if (m_tuning) {
        qCDebug(modulator_velox) << "Modulator finds it is tuning.";
        // A tune has no frame timing and waits only for the transmit delay: for example 200 ms
        // gives 200 * 48 = 9600 silent frames. audible is never earlier than now, so this is never
        // negative.
        m_silentFrames = (audible - now) * outputRate / 1000;
    } else {
        const qint64 period = qint64{VELOX::Submode::period(submode)} * 1000;
        const qint64 delay = VELOX::Submode::startDelayMS(submode);
        const qint64 t = now % period;
        // The first symbol's time: in the coming period when started in its
        // lead-in, else in the current one.
        const bool leadIn = txDelayMs + t >= period;
        // Example: period 15000 ms, delay 500, tx delay 200, t 14900. Since 200 + 14900 >= 15000,
        // leadIn is true and firstSymbol = now + 100 + 500 = now + 600. If push-to-talk was keyed
        // now, from = now + 600, which is 28800 silent frames.
        const qint64 firstSymbol = now - t + (leadIn ? period : 0) + delay;
        const qint64 from = std::max(audible, firstSymbol);
        if (leadIn)
            qCDebug(modulator_velox) << "Sending" << period - t << "ms silence for TX delay.";
        else if (t < delay)
            qCDebug(modulator_velox)
                << "Starting" << t << "ms late into transmission, skipping some of the" << delay
                << "ms start delay";
        // from can be later than firstSymbol when the start is late or the transmit delay runs
        // past the first symbol.
        if (from > firstSymbol)
            qCWarning(modulator_velox)
                << "Starting" << t << "ms late into transmission, cutting away initial symbol(s):"
                << from - firstSymbol << "ms of the frame";
        m_silentFrames = (from - now) * outputRate / 1000;
        // Skips the part of the frame whose time has passed, so the frame still ends on time. For
        // example, t 2500 with delay 500 gives firstSymbol = now - 2000, and with push-to-talk
        // keyed long ago the count starts at 2000 * 48 = 96000.
        m_sampleCounter = static_cast<unsigned>((from - firstSymbol) * outputRate / 1000);
    }

    // The device is initialized before the stream is given this device at restart.
    initialize(QIODevice::ReadOnly, channel);

    // Less than one silent frame means symbols start in the first buffer read.
    if (m_silentFrames < 1) {
        m_state = Active;
        qCDebug(modulator_velox) << "Symbol transmission to start immediately.";
    } else {
        m_state = Synchronizing;
        qCDebug(modulator_velox) << "Symbol transmission to start after"
                                 << m_silentFrames / float(outputRate) * 1000 << "ms of silence.";
    }

    // m_stream is a QPointer, so it reads as null once the stream object has been destroyed.
    m_stream = stream;
    if (m_stream)
        m_stream->restart(this);
    else
        qCDebug(modulator_velox) << "Modulator::start: no audio output stream assigned";
}

void Modulator::stop(bool quick)
{
    // closeStream reads this flag to choose reset over stop.
    m_quickClose = quick;
    close();
}

void Modulator::tune(bool state)
{
    // Turning tuning on only sets the flag, and the next start makes the carrier; turning it off
    // stops at once.
    m_tuning = state;
    if (!state)
        stop(true);
}

void Modulator::close()
{
    closeStream();
    // Set before the base close so that any later readData returns 0.
    m_state = Idle;
    AudioDevice::close();
}

void Modulator::closeStream()
{
    if (!m_stream)
        return;
    if (m_quickClose)
        m_stream->reset();
    else
        m_stream->stop();
}

// Raised-cosine fade over the last taperFraction of the last symbol, reaching
// zero exactly at the end of the frame; 1 elsewhere and while tuning.
double Modulator::envelope(unsigned sample) const
{
    if (m_tuning)
        return 1.0;
    // Symbol length in output samples. If it were 4000, the fade would cover 272 samples.
    const double symbolLength = decimation * m_samplesPerSymbol;
    const double end = frameSymbols * symbolLength;
    const double length = taperFraction * symbolLength;
    // Counts the samples after this one, so the frame's last sample gets zero gain.
    const double remaining = end - sample - 1;
    if (remaining >= length)
        return 1.0;
    // Clamping at zero keeps samples beyond the end silent.
    return 0.5 * (1.0 - std::cos(std::numbers::pi * std::max(remaining, 0.0) / length));
}

qint64 Modulator::readData(char* data, qint64 maxSize)
{
    if (maxSize == 0)
        return 0;
    // The atomic state is read once so both checks below see the same value.
    const ModulatorState state = m_state;
    if (state != Synchronizing && state != Active)
        return 0;

    const qint64 frameBytes = bytesPerFrame(m_channel);
    // A trailing partial frame is neither filled nor counted.
    const qint64 frames = maxSize / frameBytes;
    qint64 produced = 0;

    // Silence is sent before any symbol; a buffer may hold both the end of the silence and the
    // first samples.
    if (state == Synchronizing && m_silentFrames > 0) {
        const qint64 n = std::min(m_silentFrames, frames);
        std::fill(data, data + n * frameBytes, '\0');
        m_silentFrames -= n;
        produced = n;
        if (m_silentFrames == 0)
            m_state = Active;
    }

    const double symbolLength = decimation * m_samplesPerSymbol;
    // A tune lasts 9999 * m_samplesPerSymbol output samples; a frame lasts frameSymbols symbols of
    // decimation * m_samplesPerSymbol samples each.
    const auto end = static_cast<unsigned>(m_tuning ? tuneLengthInSymbolSamples * m_samplesPerSymbol
                                                    : frameSymbols * symbolLength);
    while (produced < frames && m_sampleCounter < end) {
        // While tuning, the tone of symbol 0 is always used.
        const int symbol = m_tuning ? 0 : static_cast<int>(m_sampleCounter / symbolLength);
        // Only the step changes at a symbol or frequency change, never the phase, so the sine
        // stays continuous across tone changes.
        if (symbol != m_currentSymbol || m_audioFrequency != m_previousFrequency) {
            const int tone = VELOX::loadTone(itone, symbol);
            m_phaseStep = twoPi * (m_audioFrequency + tone * m_toneSpacing) / outputRate;
            m_currentSymbol = symbol;
            m_previousFrequency = m_audioFrequency;
        }
        m_phase += m_phaseStep;
        // Wrapping keeps the phase small, so sin stays accurate over a long tune.
        if (m_phase > twoPi)
            m_phase -= twoPi;
        const double value = std::sin(m_phase) * m_amplitude * envelope(m_sampleCounter);
        load(static_cast<std::int16_t>(std::lround(value)), m_channel,
             data + produced * frameBytes);
        ++m_sampleCounter;
        ++produced;
    }

    // After the frame the device answers with silence until it is stopped.
    m_previousFrequency = m_audioFrequency;
    // Pads the rest of the buffer with zeros and reports the full frame count, so the stream never
    // sees a short read.
    std::fill(data + produced * frameBytes, data + frames * frameBytes, '\0');
    return frames * frameBytes;
}
