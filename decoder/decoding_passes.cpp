// The fixed schedule of decoding passes of one candidate and the rules by
// which a decoded codeword becomes a frame.

#include "decoder/decoding_passes.h"

#include "core/osd.h"
#include "decoder/frame_check.h"

#include <algorithm>
#include <cmath>

namespace veloxcore {
namespace {

bool all_zero(const Codeword& codeword)
{
    return std::all_of(codeword.begin(), codeword.end(), [](std::int8_t b) { return b == 0; });
}

float total_reliability(const Reliabilities& metrics)
{
    float sum = 0;
    for (float v : metrics)
        sum += std::abs(v);
    return sum;
}

// What an ordered-statistics search left: the corrected positions (-1 when it
// found no basis), the metrics' total reliability and the distances of the
// best codeword and the runner-up.
struct SearchResult
{
    int errors;
    float total, best, second;
};

// Ordered statistics with the ordering refined by a few message-passing
// iterations.
SearchResult search_codeword(const Reliabilities& metrics, const ToneMetrics* tones,
                             MessageBits& message, Codeword& codeword)
{
    SearchResult r{-1, total_reliability(metrics), 0, 0};
    Reliabilities refined;
    decoder::refine_reliabilities(metrics, 3, 0.6f, refined, tones);
    r.errors = decoder::ordered_statistics_decode(metrics, message, codeword, 2, &r.best, true,
                                                  &r.second, &refined);
    return r;
}

// -1 unless the best codeword is both close to the metrics and clearly closer
// than the runner-up.
int ordered_statistics(const Reliabilities& metrics, const ToneMetrics* tones, bool deep,
                       MessageBits& message, Codeword& codeword, bool last_round = false)
{
    const SearchResult r = search_codeword(metrics, tones, message, codeword);
    return ordered_statistics_accepts(r.errors, r.total, r.best, r.second, deep, last_round)
               ? r.errors
               : -1;
}

} // namespace

bool belief_propagation_accepts(int pass, int hard_errors, float sync_value)
{
    return hard_errors >= 0 && hard_errors <= 59 && !(hard_errors >= 36 && sync_value < 2.0f) &&
           !(pass >= 3 && hard_errors >= 40) && !(pass == 4 && hard_errors >= 31);
}

bool ordered_statistics_accepts(int hard_errors, float total, float best, float second, bool deep,
                                bool last_round)
{
    const float gap = deep ? 0.0065f : 0.0025f;
    const float closest = last_round ? 0.05f : 0.065f;
    return hard_errors >= 0 && total > 0 && best <= closest * total && second - best >= gap * total;
}

bool fading_codeword_accepts(int hard_errors, float total, float best, int fading_sync,
                             int trusted_sync)
{
    return hard_errors >= 0 && total > 0 && best <= 0.065f * total && trusted_sync > 0 &&
           fading_sync >= trusted_sync;
}

bool local_codeword_accepts(int hard_errors, float total, float best, int fading_sync,
                            int trusted_sync, bool last_round)
{
    const float closest = fading_sync < kLocalFadingSync ? 0.02f : (last_round ? 0.03f : 0.04f);
    return hard_errors >= 0 && total > 0 && best <= closest * total && trusted_sync > 0 &&
           fading_sync >= kChannelFadingSync;
}

bool near_repeat(const SubmodeProfile& profile, const std::vector<DecodedSignal>& decoded,
                 float freq, float start_time, const std::string& text)
{
    bool doubtful = false;
    for (const DecodedSignal& earlier : decoded) {
        if (std::abs(freq - earlier.freq) > 3 || std::abs(start_time - earlier.dt) > 0.05f)
            continue;
        if (!profile.near_duplicate_keeps_same_text) {
            if (earlier.text == text)
                return true;
        } else {
            if (earlier.text == text)
                return false;
            doubtful = true;
        }
    }
    return doubtful;
}

// One candidate's way through the passes: the round, the candidate, and the
// message and codeword every pass decodes into.
struct DecodingPasses::Attempt
{
    const PassRound& round;
    CandidateWork& work;
    float freq;
    float start_time;
    bool final_round;
    MessageBits message{};
    Codeword codeword{};

    void note(int pass) const
    {
        if (round.schedule)
            round.schedule->push_back({round.round, pass, work.hard_sync});
    }
};

DecodingPasses::DecodingPasses(const SubmodeProfile& profile, const FadingDemodulator& fading,
                               const CoherentDemodulator& coherent, const AprioriPasses& apriori)
    : profile_(profile), fading_(fading), coherent_(coherent), apriori_(apriori)
{
}

int DecodingPasses::fading_ordered_statistics(CandidateWork& work, float freq, bool deep,
                                              MessageBits& message, Codeword& codeword) const
{
    fading_.demodulate(work, freq, deep);
    const bool spread = work.neighbour_ratio >= 0.2f && work.fading_sync >= 9;
    const int trusted = profile_.trusted_fading_sync;
    const bool synchronised = deep && trusted > 0 && work.fading_sync >= trusted;
    if (!spread && !synchronised)
        return -1;
    const ToneMetrics* tones = deep && profile_.tone_table_in_refine ? &work.tone_table : nullptr;
    const SearchResult r = search_codeword(work.metrics_fading, tones, message, codeword);
    const bool accepted =
        (spread && ordered_statistics_accepts(r.errors, r.total, r.best, r.second, deep)) ||
        (synchronised &&
         fading_codeword_accepts(r.errors, r.total, r.best, work.fading_sync, trusted));
    return accepted ? r.errors : -1;
}

std::optional<AcceptedCodeword> DecodingPasses::run(const PassRound& round, CandidateWork& work,
                                                    float freq, float start_time)
{
    Attempt attempt{round, work, freq, start_time, round.round == 4};
    if (auto accepted = power_passes(attempt))
        return accepted;
    if (auto accepted = group_pass(attempt))
        return accepted;
    if (auto accepted = coherent_passes(attempt))
        return accepted;
    if (auto accepted = ordered_statistics_passes(attempt))
        return accepted;
    const int apriori_sync = !round.deep       ? 9
                             : round.weak_sync ? profile_.deep_weak_apriori_hard_sync
                                               : profile_.deep_apriori_hard_sync;
    if (!apriori_.patterns().empty() && work.hard_sync >= apriori_sync) {
        attempt.note(12);
        return apriori_.run(work, round.deep, coherent_);
    }
    return std::nullopt;
}

// The codeword of a pass stands when it is not all zeros, its decoder's limits
// take it, it passes the CRC and the layout checks, and, from ordered
// statistics, it does not repeat a report nearby.
std::optional<AcceptedCodeword> DecodingPasses::judge(Attempt& attempt, int pass, Decoder source,
                                                      int errors) const
{
    if (all_zero(attempt.codeword))
        return std::nullopt;
    if (source == Decoder::BeliefPropagation) {
        if (!belief_propagation_accepts(pass, errors, attempt.work.sync_value))
            return std::nullopt;
    } else if (errors < 0) {
        return std::nullopt;
    }
    if (!decoder::crc_ok(attempt.message) || !frame_is_valid(attempt.message))
        return std::nullopt;
    if (source == Decoder::OrderedStatistics &&
        near_repeat(profile_, attempt.round.decoded, attempt.freq, attempt.start_time,
                    decoder::decode_message(attempt.message)))
        return std::nullopt;
    return AcceptedCodeword{attempt.message, errors};
}

// Deep decoding's metrics, scaled up, hold most hopeless candidates on a few
// unsatisfied checks until the limit; it lets them go once they are trapped.
int DecodingPasses::bp(Attempt& attempt, const Reliabilities& metrics, int iterations,
                       bool early_stop, const ToneMetrics* tones) const
{
    using decoder::EarlyStop;
    const EarlyStop stop = !early_stop          ? EarlyStop::Never
                           : attempt.round.deep ? EarlyStop::StalledOrTrapped
                                                : EarlyStop::Stalled;
    return decoder::belief_propagation(metrics, attempt.message, attempt.codeword, iterations, stop,
                                       tones);
}

// Belief propagation on the power metrics: as they are, as logarithms, with
// the first and then the second 24 bits erased, and for a well-synchronised
// candidate, while the run's budget lasts, long on the saved metrics scaled up.
std::optional<AcceptedCodeword> DecodingPasses::power_passes(Attempt& attempt)
{
    CandidateWork& work = attempt.work;
    attempt.note(1);
    if (auto f = judge(attempt, 1, Decoder::BeliefPropagation,
                       bp(attempt, work.metrics_max, 60, true, nullptr)))
        return f;
    attempt.note(2);
    if (auto f = judge(attempt, 2, Decoder::BeliefPropagation,
                       bp(attempt, work.metrics_log, 60, true, nullptr)))
        return f;
    attempt.note(3);
    std::fill(work.metrics_max.begin(), work.metrics_max.begin() + 24, 0.0f);
    if (auto f = judge(attempt, 3, Decoder::BeliefPropagation,
                       bp(attempt, work.metrics_max, 60, true, nullptr)))
        return f;
    attempt.note(4);
    std::fill(work.metrics_max.begin() + 24, work.metrics_max.begin() + 48, 0.0f);
    if (auto f = judge(attempt, 4, Decoder::BeliefPropagation,
                       bp(attempt, work.metrics_max, 60, true, nullptr)))
        return f;
    if (work.hard_sync >= 9 && long_bp_budget_ > 0) {
        attempt.note(5);
        --long_bp_budget_;
        Reliabilities scaled;
        std::transform(work.metrics_saved.begin(), work.metrics_saved.end(), scaled.begin(),
                       [](float v) { return 1.5f * v; });
        if (auto f = judge(attempt, 5, Decoder::BeliefPropagation,
                           bp(attempt, scaled, 150, false, nullptr)))
            return f;
    }
    return std::nullopt;
}

// Belief propagation on the metrics of symbol triples, or, where it finds no
// codeword, on the fading metrics with their tone table.
std::optional<AcceptedCodeword> DecodingPasses::group_pass(Attempt& attempt) const
{
    CandidateWork& work = attempt.work;
    attempt.note(7);
    group_metrics(work, 3, work.scale_factor, work.metrics_triple);
    int errors = bp(attempt, work.metrics_triple, 60, true, nullptr);
    if (errors < 0) {
        fading_.demodulate(work, attempt.freq, attempt.round.deep);
        if (work.fading_valid)
            errors = bp(attempt, work.metrics_fading, 60, true, &work.tone_table);
    }
    return judge(attempt, 7, Decoder::BeliefPropagation, errors);
}

// Deep decoding scores the tones coherently, also in the last round, whose
// many weak candidates need a codeword closer to the metrics.
std::optional<AcceptedCodeword> DecodingPasses::coherent_passes(Attempt& attempt) const
{
    CandidateWork& work = attempt.work;
    const bool deep = attempt.round.deep;
    if (!deep || work.hard_sync < 9)
        return std::nullopt;
    attempt.note(13);
    coherent_.demodulate(work);
    if (auto f = judge(attempt, 13, Decoder::BeliefPropagation,
                       bp(attempt, work.metrics_coherent_llr, 60, true, &work.coherent_tones)))
        return f;
    return judge(attempt, 13, Decoder::OrderedStatistics,
                 ordered_statistics(work.metrics_coherent, nullptr, deep, attempt.message,
                                    attempt.codeword, attempt.final_round));
}

// Ordered statistics on the saved, pair and triple metrics of a
// well-synchronised candidate, and the fading pass; in the last round only the
// channel passes of deep decoding.
std::optional<AcceptedCodeword> DecodingPasses::ordered_statistics_passes(Attempt& attempt) const
{
    if (attempt.final_round)
        return channel_passes(attempt);
    CandidateWork& work = attempt.work;
    const bool deep = attempt.round.deep;
    MessageBits& message = attempt.message;
    Codeword& codeword = attempt.codeword;
    if (work.hard_sync >= 9) {
        attempt.note(8);
        if (auto f =
                judge(attempt, 8, Decoder::OrderedStatistics,
                      ordered_statistics(work.metrics_saved, nullptr, deep, message, codeword)))
            return f;
        if (deep) {
            attempt.note(9);
            group_metrics(work, 2, work.scale_factor, work.metrics_pair);
            if (auto f =
                    judge(attempt, 9, Decoder::OrderedStatistics,
                          ordered_statistics(work.metrics_pair, nullptr, deep, message, codeword)))
                return f;
        }
        if (work.hard_sync >= 10 || deep) {
            attempt.note(10);
            if (auto f = judge(
                    attempt, 10, Decoder::OrderedStatistics,
                    ordered_statistics(work.metrics_triple, nullptr, deep, message, codeword)))
                return f;
        }
    }
    attempt.note(11);
    if (auto f = judge(attempt, 11, Decoder::OrderedStatistics,
                       fading_ordered_statistics(work, attempt.freq, deep, message, codeword)))
        return f;
    if (auto f = local_passes(attempt))
        return f;
    return channel_passes(attempt);
}

bool DecodingPasses::local_fading_sync(const Attempt& attempt, int least) const
{
    const CandidateWork& work = attempt.work;
    return attempt.round.deep && work.fading_valid && profile_.trusted_fading_sync > 0 &&
           work.fading_sync >= least;
}

// Under deep decoding, ordered statistics on the locally weighted fading
// metrics, of single symbols and of pairs, for a candidate whose fading sync
// count the local acceptance asks for.
std::optional<AcceptedCodeword> DecodingPasses::local_passes(Attempt& attempt) const
{
    const CandidateWork& work = attempt.work;
    if (!local_fading_sync(attempt, kLocalFadingSync))
        return std::nullopt;
    for (const Reliabilities* metrics : {&work.metrics_local, &work.metrics_local_pair}) {
        const SearchResult r =
            search_codeword(*metrics, nullptr, attempt.message, attempt.codeword);
        const bool accepted = local_codeword_accepts(r.errors, r.total, r.best, work.fading_sync,
                                                     profile_.trusted_fading_sync);
        if (auto f = judge(attempt, 11, Decoder::OrderedStatistics, accepted ? r.errors : -1))
            return f;
    }
    return std::nullopt;
}

// Under deep decoding, for a candidate the local passes take, or one short of
// their count (see kChannelFadingSync): the channel of
// every symbol estimated from the symbols around it, taking the tones the
// decoder's beliefs favour as pilots, and ordered statistics on the metrics
// scored against it, twice, the beliefs of the second time refined from the
// metrics of the first. Also in the last round, where faded frames whose
// Costas blocks add up weakly are first found. In 300 Normal noise-only
// windows, 256 candidates reached these passes (239 of them in the last
// round) and 22 of their 512 searches gave a codeword within 0.04 of the total
// reliability, 2 within 0.03, all in the last round; right codewords of faded
// frames at -21 and -20 dB lay at 0.012 to 0.040 in round 1 and 0.015 to 0.029
// in the last. No false frame came through in 2,000 noise-only windows.
std::optional<AcceptedCodeword> DecodingPasses::channel_passes(Attempt& attempt) const
{
    CandidateWork& work = attempt.work;
    if (!profile_.channel_passes || !attempt.round.deep)
        return std::nullopt;
    fading_.demodulate(work, attempt.freq, true);
    if (!local_fading_sync(attempt, kChannelFadingSync))
        return std::nullopt;
    attempt.note(14);
    Reliabilities beliefs, metrics;
    decoder::refine_reliabilities(work.metrics_local, 3, 0.6f, beliefs, nullptr);
    for (int iteration = 0; iteration < 2; ++iteration) {
        fading_.channel_metrics(work, beliefs, metrics);
        const SearchResult r = search_codeword(metrics, nullptr, attempt.message, attempt.codeword);
        const bool accepted =
            local_codeword_accepts(r.errors, r.total, r.best, work.fading_sync,
                                   profile_.trusted_fading_sync, attempt.final_round);
        if (auto f = judge(attempt, 14, Decoder::OrderedStatistics, accepted ? r.errors : -1))
            return f;
        decoder::refine_reliabilities(metrics, 3, 0.6f, beliefs, nullptr);
    }
    return std::nullopt;
}

} // namespace veloxcore
