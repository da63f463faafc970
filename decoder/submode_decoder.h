#pragma once
// One submode's decoder: finds sync candidates in its window of the block,
// synchronises and demodulates each, decodes it through a fixed schedule of
// LDPC passes, reports accepted frames and subtracts them so that later rounds
// find the weaker signals they covered.
//
// The same class serves all five submodes; everything in which they differ is
// read from the SubmodeProfile it is built with. An object is large and is
// reused for every run of its submode on one thread.

#include "core/frame_bits.h"
#include "core/ldpc.h"
#include "core/osd.h"
#include "core/tone_encoder.h"
#include "decoder/candidate_search.h"
#include "decoder/candidate_sync.h"
#include "decoder/candidate_work.h"
#include "decoder/coherent_demodulator.h"
#include "decoder/decode_events.h"
#include "decoder/fading_demodulator.h"
#include "decoder/frame_snr.h"
#include "decoder/submode_profile.h"
#include "decoder/subtraction.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace veloxcore {

// Pins message bits for a-priori decoding: 0 or 1 fixes the bit, -1 leaves it free.
using ApPattern = decoder::KnownBits;

struct DecodedFrame
{
    int type;         // frame flags
    std::string text; // 12 frame characters
};

// Limits on the hard errors of a belief-propagation result of decoding pass
// `pass` (1 to 7): many errors need a strong sync, and the later passes, which
// work on erased or regrouped metrics, are held to fewer.
bool belief_propagation_accepts(int pass, int hard_errors, float sync_value);

// A-priori check of a decoded message against a pattern: every fixed bit
// agrees, and a non-zero number field comes only with one of the two SNR
// commands (25 and 29). CRC and layout are checked separately.
bool ap_pattern_agrees(const MessageBits& message, const ApPattern& pattern);

// A-priori decoding of one metric set under one pattern, its fixed bits pinned
// far beyond every metric: belief propagation first when `with_bp`, then
// ordered statistics, which deep decoding widens by the extended search, or,
// for a pattern that fixes both calls, runs over the free bits only, to order
// 4, among codewords that pass the CRC. A result stands when it agrees with
// the pattern, passes the CRC and the layout checks, and needed corrections
// worth at most 0.12 of the set's total reliability (0.16 for the deep search
// under both calls). Returns the number of corrected positions, or -1 (message
// and codeword then hold whatever the last attempt left).
int ap_decode(const Reliabilities& base, const ApPattern& pattern, bool with_bp, bool deep,
              MessageBits& message, Codeword& codeword);

// An ordered-statistics result stands when its codeword is close to the
// metrics (best distance) and clearly closer than the runner-up (second),
// both against the metrics' total reliability. Deep decoding asks for a
// margin over the runner-up well beyond that of noise codewords that pass the
// CRC: the widest seen in thousands of noise windows was 0.0056 of the total.
// The last round, whose candidates are mostly noise, wants the codeword closer
// (0.05 of the total against 0.065): a noise codeword got through there at
// 0.058, while three in four true ones lie below 0.05.
bool ordered_statistics_accepts(int hard_errors, float total, float best, float second,
                                bool deep = false, bool last_round = false);

// A fading-model codeword of deep decoding stands without a margin over the
// runner-up when the candidate's fading sync count reaches the submode's
// trusted one (none when that is 0) and the codeword is close to the metrics
// (0.065 of the total reliability, as ordered statistics asks elsewhere); the
// CRC stays the check against a wrong codeword of a real signal. In 2,000
// noise-only windows per submode, 2 of Normal's 63,819 first-round candidates
// showed 14 and none more, and none of Fast's 19,094, Turbo's 48,895 or Ultra's
// 60,189 more than 12, while faded Normal frames whose right codeword lost to
// the margin showed 13 to 18; hence 14.
bool fading_codeword_accepts(int hard_errors, float total, float best, int fading_sync,
                             int trusted_sync);

class alignas(64) SubmodeDecoder
{
public:
    struct DecodedSignal
    {
        float freq;
        float dt; // start time within the window, before dt_offset_s is taken off
        std::string text;
    };

    // One step of a run's schedule.
    struct ScheduleStep
    {
        int round;     // 1 to 4
        int pass;      // 0: the round starts; 1 to 11: a decoding pass; 12: the a-priori
                       // passes; 13: the coherent passes of deep decoding
        int hard_sync; // Costas symbols of the candidate a pass works on
    };

    explicit SubmodeDecoder(Submode submode);

    const SubmodeProfile& profile() const { return profile_; }

    // One run on a window of the state's block; returns the number of distinct
    // (type, text) frames accepted.
    std::size_t decode(const DecodeState& state, int start, int count,
                       const DecodeEventHandler& handler);

    // Copies a window of the ring into samples; false when there is nothing to
    // decode (count <= 0 or start beyond the block).
    bool load_window(const std::vector<std::int16_t>& block, int start, int count,
                     int* clamped_start = nullptr, int* clamped_count = nullptr);

    // The fading pass: ordered statistics on the fading metrics of a candidate
    // whose energy spreads into the neighbouring bins (the usual acceptance) or,
    // under deep decoding, whose fading sync count the profile trusts (its own). The
    // corrected positions of an accepted codeword, or -1.
    int fading_ordered_statistics(CandidateWork& work, float freq, MessageBits& message,
                                  Codeword& codeword) const;

    // A-priori patterns.
    void build_ap_patterns(int own_callsign, const std::vector<int>& heard);
    void add_ap_pattern(int from_code, int to_code);

    // Reports, re-encodes, subtracts (when asked) and measures an accepted frame.
    DecodedFrame accept_frame(bool sync_events, float freq, float start_time, float sync_value,
                              const DecodeEventHandler& handler, const MessageBits& message,
                              bool subtract, const CandidateWork& work, float& snr);

    // Whether an ordered-statistics frame repeats what this run already
    // reported nearby (within 3 Hz and 0.05 s) and is to be dropped.
    bool near_repeat(float freq, float start_time, const std::string& text) const;

    // State of the run, open to the tests that drive the stages one by one.
    std::vector<float> samples; // the window, max_samples floats
    std::vector<DecodedSignal> decoded;
    std::vector<ApPattern> ap_patterns;
    bool final_round = false;
    bool retry = false;
    bool deep = false;
    // Rounds 1 and 2 remove what they decode; off only where a test shows
    // what the removal buys.
    bool subtraction_enabled = true;
    // Recording seam for the tests of the run-level rules: when set, a run
    // appends every step it takes, and behaves as it would without.
    std::vector<ScheduleStep>* schedule = nullptr;

private:
    // What the passes of one round share.
    struct PassContext
    {
        const DecodeEventHandler& handler;
        bool sync_events;
        bool subtract; // rounds 1 and 2 remove what they decode
        int& long_bp_budget;
        int round;
    };

    std::optional<DecodedFrame> decode_candidate(PassContext& context, float& freq, float& dt,
                                                 int& hard_errors, float& snr);
    std::optional<DecodedFrame> run_passes(PassContext& context, CandidateWork& work, float freq,
                                           float start_time, int& hard_errors, float& snr);
    std::optional<DecodedFrame> run_ap_passes(PassContext& context, CandidateWork& work, float freq,
                                              float start_time, int& hard_errors, float& snr);

    const SubmodeProfile& profile_;
    const SubmodeTables& tables_;
    CandidateSearch search_;
    CandidateSync sync_;
    FadingDemodulator fading_;
    CoherentDemodulator coherent_;
    FrameSubtraction subtraction_;
    FrameSnr snr_;
};

} // namespace veloxcore
