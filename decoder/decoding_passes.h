#pragma once
// The fixed schedule of decoding passes of one candidate and the rules by
// which a decoded codeword becomes a frame.

#include "decoder/apriori.h"
#include "decoder/candidate_work.h"
#include "decoder/coherent_demodulator.h"
#include "decoder/fading_demodulator.h"
#include "decoder/submode_profile.h"

#include <optional>
#include <string>
#include <vector>

namespace veloxcore {

// Limits on the hard errors of a belief-propagation result of decoding pass
// `pass` (1 to 7): many errors need a strong sync, and the later passes, which
// work on erased or regrouped metrics, are held to fewer.
bool belief_propagation_accepts(int pass, int hard_errors, float sync_value);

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

// A codeword of the locally weighted fading metrics of deep decoding stands
// without a margin over the runner-up when the candidate's fading sync count
// is 11 or more, in a submode with a trusted count (none where that is 0), and
// the codeword lies within 0.04 of the metrics' total reliability. In 300
// Normal noise-only windows, 17 of the 2,598 candidates that reached the fading
// pass showed a count of 11 or more, and 4 of those a codeword within 0.04 on
// the single or the pair metrics; such a codeword must still pass the CRC (1 in
// 4,096) and the layout checks, so that 2,000 windows are to give about 0.004
// false frames. Faded Normal frames at -20 dB whose right codeword these
// metrics find showed counts of 13 to 21 and distances of 0.012 to 0.038.
// The channel passes of Normal keep the same limits, but in the last round,
// where most of the candidates that reach them are noise, want the codeword
// within 0.03 (see DecodingPasses::channel_passes for their noise scan).
// The channel passes also take a candidate one short of the count, 10, with
// the codeword within 0.02 in every round: faded frames at -21 and -20 dB
// showed 10 at their own time and frequency and a right codeword at 0.0105 to
// 0.0224, while none of the 5,136 searches the channel passes made on
// noise-only candidates of 10 in 1,000 Normal windows (4,766 of them in the
// last round) came closer than 0.0226, and no false frame came through. The
// local passes' metrics, which a few strong symbols can dominate, gave such
// candidates codewords from 0.0134 in 334 of those windows: they keep 11.
inline constexpr int kLocalFadingSync = 11;
inline constexpr int kChannelFadingSync = 10;
bool local_codeword_accepts(int hard_errors, float total, float best, int fading_sync,
                            int trusted_sync, bool last_round = false);

// A frame a run has reported.
struct DecodedSignal
{
    float freq;
    float dt; // start time within the window, before dt_offset_s is taken off
    std::string text;
};

// Whether an ordered-statistics frame repeats what the run already reported
// nearby (within 3 Hz and 0.05 s) and is to be dropped. Where the profile keeps
// near frames of the same text, the frame stands when a near report has its
// text and is dropped only when every near report differs.
bool near_repeat(const SubmodeProfile& profile, const std::vector<DecodedSignal>& decoded,
                 float freq, float start_time, const std::string& text);

// One step of a run's schedule.
struct ScheduleStep
{
    int round;     // 1 to 4
    int pass;      // 0: the round starts; 1 to 11: a decoding pass; 12: the a-priori
                   // passes; 13: the coherent passes of deep decoding; 14: its
                   // channel passes
    int hard_sync; // Costas symbols of the candidate a pass works on
};

// What the passes of a round go by.
struct PassRound
{
    int round; // 1 to 4; the last is the final round
    bool deep;
    const std::vector<DecodedSignal>& decoded; // the run's reports so far
    // When set, every pass appends its step.
    std::vector<ScheduleStep>* schedule;
    // True for a candidate below the sync value from which plain decoding
    // takes candidates (1.2), which only deep decoding's last round searches
    // (Fast, Turbo and Ultra): the a-priori passes, whose gates are the
    // loosest, ask more Costas symbols of it.
    bool weak_sync = false;
};

class DecodingPasses
{
public:
    DecodingPasses(const SubmodeProfile& profile, const FadingDemodulator& fading,
                   const CoherentDemodulator& coherent, const AprioriPasses& apriori);

    // A run starts: it may spend 32 long belief-propagation passes.
    void start_run() { long_bp_budget_ = 32; }

    // The passes of one synchronised candidate in their order, until one
    // gives a codeword that stands.
    std::optional<AcceptedCodeword> run(const PassRound& round, CandidateWork& work, float freq,
                                        float start_time);

private:
    struct Attempt;
    enum class Decoder { BeliefPropagation, OrderedStatistics };

    std::optional<AcceptedCodeword> judge(Attempt& attempt, int pass, Decoder source,
                                          int errors) const;
    int bp(Attempt& attempt, const Reliabilities& metrics, int iterations, bool early_stop,
           const ToneMetrics* tones) const;
    std::optional<AcceptedCodeword> power_passes(Attempt& attempt);
    std::optional<AcceptedCodeword> group_pass(Attempt& attempt) const;
    std::optional<AcceptedCodeword> coherent_passes(Attempt& attempt) const;
    std::optional<AcceptedCodeword> ordered_statistics_passes(Attempt& attempt) const;
    // The fading pass: ordered statistics on the fading metrics of a candidate
    // whose energy spreads into the neighbouring bins (the usual acceptance) or,
    // under deep decoding, whose fading sync count the profile trusts (its own). The
    // corrected positions of an accepted codeword, or -1.
    int fading_ordered_statistics(CandidateWork& work, float freq, bool deep, MessageBits& message,
                                  Codeword& codeword) const;
    // Whether deep decoding's passes on locally weighted metrics take the
    // candidate: its fading sync count reaches `least`.
    bool local_fading_sync(const Attempt& attempt, int least) const;
    std::optional<AcceptedCodeword> local_passes(Attempt& attempt) const;
    std::optional<AcceptedCodeword> channel_passes(Attempt& attempt) const;

    const SubmodeProfile& profile_;
    const FadingDemodulator& fading_;
    const CoherentDemodulator& coherent_;
    const AprioriPasses& apriori_;
    int long_bp_budget_ = 32;
};

} // namespace veloxcore
