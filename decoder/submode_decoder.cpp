/*
 * Runs one submode's decode over a window of the block. The window is copied into samples_, then
 * up to four rounds each search for candidates, synchronise and demodulate them, fall back to the
 * fading model on weak sync, and hand the metrics to the decoding passes. An accepted codeword is
 * re-encoded into tones, which are subtracted from samples_ in the early rounds and used to
 * measure the SNR. decoded_ collects every reported frame of the run, and the passes read it while
 * later candidates decode; reported_snr keeps each frame from being reported twice at the same
 * SNR.
 */
#include "decoder/submode_decoder.h"

#include "decoder/frame_check.h"

#include <algorithm>
#include <cmath>

namespace veloxcore {
namespace {

// The least sync value of the last round's candidates in plain decoding.
constexpr float kPlainFinalMinSync = 1.2f;

} // namespace

// The frame type is mixed into the text's hash, so the same text under two types hashes apart.
std::size_t SubmodeDecoder::DecodedKeyHash::operator()(const DecodedKey& key) const
{
    const std::uint64_t seed = std::uint64_t(std::int64_t(key.type));
    const std::uint64_t h = std::hash<std::string>{}(key.text);
    return std::size_t(seed ^ (h + 0x9E3779B9u + (seed << 6) + (seed >> 2)));
}

// fading_ is built on sync_, and passes_ on fading_, coherent_ and apriori_.
SubmodeDecoder::SubmodeDecoder(Submode submode)
    : profile_(veloxcore::profile(submode)), tables_(submode_tables(submode)),
      samples_(profile_.max_samples, 0), search_(profile_, tables_), sync_(profile_, tables_),
      fading_(profile_, tables_, sync_), coherent_(profile_, tables_), apriori_(profile_),
      passes_(profile_, fading_, coherent_, apriori_), subtraction_(profile_), snr_(profile_)
{
}

bool SubmodeDecoder::load_window(const std::vector<std::int16_t>& block, int start, int count,
                                 int* clamped_start, int* clamped_count)
{
    // A negative start is clamped to 0; a non-positive count, or a start at or past the block's
    // end, gives no window.
    if (count <= 0 || start >= kBlockSamples)
        return false;
    const int first = std::max(start, 0);
    const int n = std::min(count, profile_.max_samples);
    std::fill(samples_.begin(), samples_.end(), 0.0f);
    // A window running past the block's end wraps to its start: with first 100 samples before the
    // end and n = 300, slots 0..99 get the last 100 samples and slots 100..299 get block[0..199].
    const int head = std::min(n, kBlockSamples - first);
    for (int i = 0; i < head; ++i)
        samples_[i] = block[first + i];
    for (int i = head; i < n; ++i)
        samples_[i] = block[i - head];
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
    // An empty window sends no event and reports nothing.
    if (!load_window(state.samples, start, count, &first, &n))
        return 0;
    if (state.sync_events && handler)
        handler(events::SyncStart{first, n});

    // The run's state is reset before the first round.
    decoded_.clear();
    apriori_.build(state.own_callsign, state.heard_callsigns);
    deep_ = state.deep_decode;
    passes_.start_run();

    ReportedSnr reported_snr;
    reported_snr.max_load_factor(1.0f);
    // Rounds 2 and 3 run while the round before reported something; the
    // fourth, on the weakest candidates, ends every run.
    for (int round = 1;;) {
        // Subtraction happens only in rounds 1 and 2, and only when it is enabled.
        const bool reported =
            decode_round({state, handler, subtraction_enabled_ && round <= 2, round}, reported_snr);
        if (round == 4)
            break;
        // For example, round 1 reports and round 2 does not: the next round is 4, so round 3 is
        // skipped.
        round = reported ? round + 1 : 4;
    }
    // This counts distinct type and text pairs; a frame reported again with a higher SNR still
    // counts once.
    return reported_snr.size();
}

// One round: its candidates in their order, each tried again on smoothed
// correlations where the submode asks for that in deep decoding. True when
// the round reported a frame.
bool SubmodeDecoder::decode_round(const RoundContext& context, ReportedSnr& reported_snr)
{
    const DecodeState& state = context.state;
    const bool final_round = context.round == 4;
    const float final_min_sync = deep_ ? profile_.deep_final_min_sync : kPlainFinalMinSync;
    // Only the final round passes its own search limits; earlier rounds use the defaults.
    const SearchRound limits =
        final_round ? SearchRound{final_min_sync, 1.5f, deep_} : SearchRound{};
    if (schedule_)
        schedule_->push_back({context.round, 0, 0});
    const std::vector<Candidate> candidates =
        search_.find(samples_, state.low_hz, state.high_hz, state.audio_offset_hz, limits);
    // The spectrum is loaded once per round, from samples_ as they stand after earlier
    // subtractions.
    if (!candidates.empty())
        sync_.load_spectrum(samples_);

    bool reported = false;
    for (const Candidate& candidate : candidates) {
        float freq = candidate.freq, dt = candidate.dt, snr = 0;
        int hard_errors = -1;
        // The plain threshold is used even in deep decoding.
        const bool weak_sync = candidate.sync < kPlainFinalMinSync;
        std::optional<DecodedFrame> frame =
            decode_candidate(context, weak_sync, freq, dt, hard_errors, snr);
        // The first attempt may have moved freq and dt through its references, so the retry starts
        // again from the candidate's values.
        if (!frame && profile_.retry_search && deep_) {
            retry_ = true;
            freq = candidate.freq;
            dt = candidate.dt;
            hard_errors = -1;
            snr = 0;
            frame = decode_candidate(context, weak_sync, freq, dt, hard_errors, snr);
            retry_ = false;
        }
        if (frame && report(context, *frame, freq, dt, hard_errors, snr, reported_snr))
            reported = true;
    }
    return reported;
}

// A frame is reported once per run, and again only with a higher SNR.
bool SubmodeDecoder::report(const RoundContext& context, const DecodedFrame& frame, float freq,
                            float dt, int hard_errors, float snr, ReportedSnr& reported_snr)
{
    // Reports are compared after rounding to whole dB, so an SNR that rounds the same is not
    // reported again.
    const int snr_db = nearest(snr);
    auto [it, inserted] = reported_snr.try_emplace({frame.type, frame.text}, snr_db);
    if (!inserted) {
        if (it->second >= snr_db)
            return false;
        it->second = snr_db;
    }
    if (context.handler) {
        // Quality falls by 1/60 for each hard error: 6 errors give 0.9.
        context.handler(events::Decoded{context.state.utc, snr_db, dt - profile_.dt_offset_s, freq,
                                        frame.text, frame.type, 1.0f - hard_errors / 60.0f,
                                        profile_.submode});
    }
    decoded_.push_back({freq, dt, frame.text});
    return true;
}

std::optional<DecodedFrame> SubmodeDecoder::decode_candidate(const RoundContext& context,
                                                             bool weak_sync, float& freq, float& dt,
                                                             int& hard_errors, float& snr)
{
    CandidateWork work;
    work.noise_base = search_.noise_base(freq);
    // Demodulation may refine freq and dt in place.
    if (!sync_.demodulate(freq, dt, {retry_, deep_}, work))
        return std::nullopt;

    const bool sync_events = context.state.sync_events;
    // With fewer than 7 sync symbols right, the candidate survives only if the profile allows the
    // fading model and that model's own sync count reaches 7.
    if (work.hard_sync < 7) {
        if (!profile_.weak_sync_fallback)
            return std::nullopt;
        fading_.demodulate(work, freq, deep_);
        if (!work.fading_valid || work.fading_sync < 7)
            return std::nullopt;
    }
    if (sync_events && context.handler) {
        events::SyncState event{events::SyncState::Candidate, profile_.submode, freq, dt, {}};
        event.value.count = work.hard_sync;
        context.handler(event);
    }

    const std::optional<AcceptedCodeword> accepted =
        passes_.run({context.round, deep_, decoded_, schedule_, weak_sync}, work, freq, dt);
    if (!accepted)
        return std::nullopt;
    hard_errors = accepted->hard_errors;
    return accept_frame(sync_events, freq, dt, work.sync_value, context.handler, accepted->message,
                        context.subtract, work, snr);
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
    // The decoded text is re-encoded, giving the tones sent for both subtraction and the SNR
    // measurement.
    legacy_encode(frame.type, tables_.costas, frame.text.data(), tones);
    if (subtract)
        subtraction_.subtract(samples_, tones, freq, start_time);
    snr = snr_.measure(sync_.baseband(), tones, work.start_index, work.noise_base);
    return frame;
}

} // namespace veloxcore
