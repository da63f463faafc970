#include "decoder/submode_decoder.h"

#include "dsp/fft.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <unordered_map>

namespace veloxcore {
namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

struct DecodedKey
{
    int type;
    std::string text;
    bool operator==(const DecodedKey&) const = default;
};

struct DecodedKeyHash
{
    std::size_t operator()(const DecodedKey& key) const
    {
        const std::uint64_t seed = std::uint64_t(std::int64_t(key.type));
        const std::uint64_t h = std::hash<std::string>{}(key.text);
        return std::size_t(seed ^ (h + 0x9E3779B9u + (seed << 6) + (seed >> 2)));
    }
};

// Four-term Blackman-Nuttall window in its periodic form, scaled to sum to n / 300.
std::vector<float> make_analysis_window(int n)
{
    std::vector<float> w(n);
    double total = 0;
    for (int i = 0; i < n; ++i) {
        const float terms[4] = {0.3635819f,
                                -0.4891775f * std::cos(2 * std::numbers::pi_v<float> * i / n),
                                0.1365995f * std::cos(4 * std::numbers::pi_v<float> * i / n),
                                -0.0106411f * std::cos(6 * std::numbers::pi_v<float> * i / n)};
        float sum = 0, carry = 0;
        for (float term : terms) {
            const float y = term - carry;
            const float t = sum + y;
            carry = (t - sum) - y;
            sum = t;
        }
        w[i] = sum;
        total += sum;
    }
    const float scale = float(n / (300.0 * total));
    for (float& v : w)
        v *= scale;
    return w;
}

} // namespace

SubmodeDecoder::SubmodeDecoder(Submode submode)
    : max_sync(std::numeric_limits<float>::infinity()), profile_(veloxcore::profile(submode)),
      tables_(submode_tables(submode))
{
    const SubmodeProfile& p = profile_;
    window = make_analysis_window(p.spectrum_size);

    const int s = p.baseband_samples_per_symbol;
    for (const auto& block : tables_.costas) {
        for (int tone : block) {
            std::vector<cfloat> wave(s);
            float phase = 0;
            for (int k = 0; k < s; ++k) {
                wave[k] = {std::cos(phase), std::sin(phase)};
                phase = std::fmod(phase + kTwoPi * tone / s, kTwoPi);
            }
            costas_waveforms.push_back(std::move(wave));
        }
    }

    // Smoothing filter of the subtraction: a cos^2 window of half width H,
    // normalised to unit sum, carried to the frequency domain with the 1/M of
    // the round trip folded in.
    const int m = p.max_samples;
    const int h = p.filter_half_width;
    band_filter.assign(m, 0);
    double sum = 0;
    for (int j = -h; j <= h; ++j) {
        const double c = std::cos(std::numbers::pi * j / (2.0 * h));
        const float v = float(c * c);
        band_filter[j >= 0 ? j : m + j] = v;
        sum += v;
    }
    for (cfloat& v : band_filter)
        v *= float(1 / sum);
    fft::forward(m, band_filter.data(), band_filter.data());
    for (cfloat& v : band_filter)
        v /= float(m);

    block_input.assign(p.block_fft_size, 0);
    samples.assign(p.max_samples, 0);
    spectra.assign(std::size_t(p.spectrum_size / 2) * (p.spectrum_count + 4), 0);
    baseline_db.assign(p.spectrum_size / 2, 0);
    block_spectrum.assign(p.block_fft_size / 2 + 1, 0);
    baseband.assign(p.baseband_size, 0);
    symbol_fft_.assign(s, 0);
    subtract_work_.assign(m, 0);
}

bool SubmodeDecoder::load_window(const std::vector<std::int16_t>& block, int start, int count,
                                 int* clamped_start, int* clamped_count)
{
    if (count <= 0 || start >= kBlockSamples)
        return false;
    const int first = std::max(start, 0);
    const int n = std::min(count, profile_.max_samples);
    std::fill(samples.begin(), samples.end(), 0.0f);
    const int head = std::min(n, kBlockSamples - first);
    for (int i = 0; i < head; ++i)
        samples[i] = block[first + i];
    for (int i = head; i < n; ++i)
        samples[i] = block[i - head];
    if (clamped_start)
        *clamped_start = first;
    if (clamped_count)
        *clamped_count = n;
    return true;
}

std::size_t SubmodeDecoder::decode(const DecodeState& state, int start, int count,
                                   const DecodeEventHandler& handler)
{
    int first = 0, n = 0;
    if (!load_window(state.samples, start, count, &first, &n))
        return 0;
    if (state.sync_events && handler)
        handler(events::SyncStart{first, n});

    decoded.clear();
    build_ap_patterns(state.own_callsign, state.heard_callsigns);
    deep = state.deep_decode;

    std::unordered_map<DecodedKey, int, DecodedKeyHash> reported_snr;
    reported_snr.max_load_factor(1.0f);
    int long_bp_budget = 32;

    for (int round = 1;;) {
        final_round = round == 4;
        if (final_round) {
            min_sync = 1.2f;
            max_sync = 1.5f;
        }
        if (schedule)
            schedule->push_back({round, 0, 0});
        const std::vector<Candidate> candidates =
            find_candidates(state.low_hz, state.high_hz, state.audio_offset_hz);
        PassContext context{handler, state.sync_events, subtraction_enabled && round <= 2,
                            long_bp_budget, round};
        bool reported = false;

        for (const Candidate& candidate : candidates) {
            float freq = candidate.freq, dt = candidate.dt, snr = 0;
            int hard_errors = -1;
            std::optional<DecodedFrame> frame =
                decode_candidate(context, freq, dt, hard_errors, snr);
            if (!frame && profile_.retry_search && deep) {
                retry = true;
                freq = candidate.freq;
                dt = candidate.dt;
                hard_errors = -1;
                snr = 0;
                frame = decode_candidate(context, freq, dt, hard_errors, snr);
                retry = false;
            }
            if (!frame)
                continue;

            const int snr_db = nearest(snr);
            auto [it, inserted] = reported_snr.try_emplace({frame->type, frame->text}, snr_db);
            if (!inserted) {
                if (it->second >= snr_db)
                    continue;
                it->second = snr_db;
            }
            if (handler) {
                handler(events::Decoded{state.utc, snr_db, dt - profile_.dt_offset_s, freq,
                                        frame->text, frame->type, 1.0f - hard_errors / 60.0f,
                                        profile_.submode});
            }
            decoded.push_back({freq, dt, frame->text});
            reported = true;
        }

        if (round == 4)
            break;
        round = reported ? round + 1 : 4;
    }
    final_round = false;
    return reported_snr.size();
}

std::optional<DecodedFrame> SubmodeDecoder::decode_candidate(PassContext& context, float& freq,
                                                             float& dt, int& hard_errors,
                                                             float& snr)
{
    CandidateWork work;
    if (!demodulate(freq, dt, work))
        return std::nullopt;

    if (work.hard_sync < 7) {
        if (!profile_.weak_sync_fallback)
            return std::nullopt;
        fading_demodulate(work, freq);
        if (!work.fading_valid || work.fading_sync < 7)
            return std::nullopt;
        if (context.sync_events && context.handler) {
            events::SyncState event{events::SyncState::Candidate, profile_.submode, freq, dt, {}};
            event.value.count = work.hard_sync;
            context.handler(event);
        }
    } else if (context.sync_events && context.handler) {
        events::SyncState event{events::SyncState::Candidate, profile_.submode, freq, dt, {}};
        event.value.count = work.hard_sync;
        context.handler(event);
    }

    return run_passes(context, work, freq, dt, hard_errors, snr);
}

} // namespace veloxcore
