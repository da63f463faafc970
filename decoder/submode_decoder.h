#pragma once
// One submode's decoder: finds sync candidates in its window of the block,
// synchronises and demodulates each, decodes it through a fixed schedule of
// LDPC passes, reports accepted frames and subtracts them so that later rounds
// find the weaker signals they covered.
//
// The same class serves all five submodes; everything in which they differ is
// read from the SubmodeProfile it is built with. An object is large and is
// reused for every run of its submode on one thread. Each stage is an object
// of its own: the candidate search, the synchronisation, the fading and
// coherent demodulators, the decoding passes with the a-priori ones, the
// subtraction and the SNR measurement; the decoder holds the window and runs
// the rounds.

#include "core/frame_bits.h"
#include "core/ldpc.h"
#include "core/tone_encoder.h"
#include "decoder/apriori.h"
#include "decoder/candidate_search.h"
#include "decoder/candidate_sync.h"
#include "decoder/candidate_work.h"
#include "decoder/coherent_demodulator.h"
#include "decoder/decode_events.h"
#include "decoder/decoding_passes.h"
#include "decoder/fading_demodulator.h"
#include "decoder/frame_snr.h"
#include "decoder/submode_profile.h"
#include "decoder/subtraction.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace veloxcore {

struct DecodedFrame
{
    int type;         // frame flags
    std::string text; // 12 frame characters
};

class alignas(64) SubmodeDecoder
{
public:
    explicit SubmodeDecoder(Submode submode);

    const SubmodeProfile& profile() const { return profile_; }

    // One run on a window of the state's block; returns the number of distinct
    // (type, text) frames accepted.
    std::size_t decode(const DecodeState& state, int start, int count,
                       const DecodeEventHandler& handler);

    // Copies a window of the ring into the samples; false when there is
    // nothing to decode (count <= 0 or start beyond the block).
    bool load_window(const std::vector<std::int16_t>& block, int start, int count,
                     int* clamped_start = nullptr, int* clamped_count = nullptr);

    // Reports, re-encodes, subtracts (when asked) and measures an accepted frame.
    DecodedFrame accept_frame(bool sync_events, float freq, float start_time, float sync_value,
                              const DecodeEventHandler& handler, const MessageBits& message,
                              bool subtract, const CandidateWork& work, float& snr);

private:
    friend struct SubmodeDecoderTestAccess;

    // What the candidates of one round share.
    struct RoundContext
    {
        const DecodeState& state;
        const DecodeEventHandler& handler;
        bool subtract; // rounds 1 and 2 remove what they decode
        int round;
    };

    // The frames a run has reported, by type and text, with the SNR reported.
    struct DecodedKey
    {
        int type;
        std::string text;
        bool operator==(const DecodedKey&) const = default;
    };
    struct DecodedKeyHash
    {
        std::size_t operator()(const DecodedKey& key) const;
    };
    using ReportedSnr = std::unordered_map<DecodedKey, int, DecodedKeyHash>;

    bool decode_round(const RoundContext& context, ReportedSnr& reported_snr);
    // `weak_sync`: the candidate lies below a sync of 1.2 (see PassRound).
    std::optional<DecodedFrame> decode_candidate(const RoundContext& context, bool weak_sync,
                                                 float& freq, float& dt, int& hard_errors,
                                                 float& snr);
    bool report(const RoundContext& context, const DecodedFrame& frame, float freq, float dt,
                int hard_errors, float snr, ReportedSnr& reported_snr);

    const SubmodeProfile& profile_;
    const SubmodeTables& tables_;
    std::vector<float> samples_; // the window, max_samples floats
    CandidateSearch search_;
    CandidateSync sync_;
    FadingDemodulator fading_;
    CoherentDemodulator coherent_;
    AprioriPasses apriori_;
    DecodingPasses passes_;
    FrameSubtraction subtraction_;
    FrameSnr snr_;

    // The run's state.
    std::vector<DecodedSignal> decoded_;
    bool deep_ = false;
    bool retry_ = false; // the second attempt at a candidate
    // Rounds 1 and 2 remove what they decode; off only where a test shows
    // what the removal buys.
    bool subtraction_enabled_ = true;
    // When set, a run appends every step it takes, and behaves as it would without.
    std::vector<ScheduleStep>* schedule_ = nullptr;
};

// What the tests that drive a decoder reach of it: the window, the removal of
// decoded frames, and the schedule a run takes.
struct SubmodeDecoderTestAccess
{
    static std::vector<float>& samples(SubmodeDecoder& decoder) { return decoder.samples_; }
    static void set_subtraction(SubmodeDecoder& decoder, bool enabled)
    {
        decoder.subtraction_enabled_ = enabled;
    }
    static void record_schedule(SubmodeDecoder& decoder, std::vector<ScheduleStep>* schedule)
    {
        decoder.schedule_ = schedule;
    }
};

} // namespace veloxcore
