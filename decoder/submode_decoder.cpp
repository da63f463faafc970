#include "decoder/submode_decoder.h"

#include "decoder/frame_check.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace veloxcore {
namespace {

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

} // namespace

SubmodeDecoder::SubmodeDecoder(Submode submode)
    : samples(veloxcore::profile(submode).max_samples, 0), profile_(veloxcore::profile(submode)),
      tables_(submode_tables(submode)), search_(profile_, tables_), sync_(profile_, tables_),
      fading_(profile_, tables_, sync_), coherent_(profile_, tables_), subtraction_(profile_),
      snr_(profile_)
{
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
        const SearchRound limits = final_round ? SearchRound{1.2f, 1.5f, deep} : SearchRound{};
        if (schedule)
            schedule->push_back({round, 0, 0});
        const std::vector<Candidate> candidates =
            search_.find(samples, state.low_hz, state.high_hz, state.audio_offset_hz, limits);
        if (!candidates.empty())
            sync_.load_spectrum(samples);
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
    work.noise_base = search_.noise_base(freq);
    if (!sync_.demodulate(freq, dt, {retry, deep}, work))
        return std::nullopt;

    if (work.hard_sync < 7) {
        if (!profile_.weak_sync_fallback)
            return std::nullopt;
        fading_.demodulate(work, freq, deep);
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

DecodedFrame SubmodeDecoder::accept_frame(bool sync_events, float freq, float start_time,
                                          float sync_value, const DecodeEventHandler& handler,
                                          const MessageBits& message, bool subtract,
                                          const CandidateWork& work, float& snr)
{
    if (sync_events && handler) {
        events::SyncState event{events::SyncState::Decoded, profile_.submode, freq, start_time, {}};
        event.value.metric = sync_value;
        handler(event);
    }
    DecodedFrame frame{frame_type(message), decoder::decode_message(message)};

    Tones tones{};
    legacy_encode(frame.type, tables_.costas, frame.text.data(), tones);
    if (subtract)
        subtraction_.subtract(samples, tones, freq, start_time);
    snr = snr_.measure(sync_.baseband(), tones, work.start_index, work.noise_base);
    return frame;
}

} // namespace veloxcore
