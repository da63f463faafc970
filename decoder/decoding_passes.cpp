// The fixed schedule of decoding passes of one candidate and the rules by
// which a decoded codeword becomes a frame.

#include "core/osd.h"
#include "decoder/frame_check.h"
#include "decoder/submode_decoder.h"

#include <algorithm>
#include <cmath>

namespace veloxcore {
namespace {

enum class Decoder { BeliefPropagation, OrderedStatistics };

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

bool SubmodeDecoder::near_repeat(float freq, float start_time, const std::string& text) const
{
    bool doubtful = false;
    for (const DecodedSignal& earlier : decoded) {
        if (std::abs(freq - earlier.freq) > 3 || std::abs(start_time - earlier.dt) > 0.05f)
            continue;
        if (!profile_.near_duplicate_keeps_same_text) {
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

int SubmodeDecoder::fading_ordered_statistics(CandidateWork& work, float freq, MessageBits& message,
                                              Codeword& codeword) const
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

std::optional<DecodedFrame> SubmodeDecoder::run_passes(PassContext& context, CandidateWork& work,
                                                       float freq, float start_time,
                                                       int& hard_errors, float& snr)
{
    MessageBits message{};
    Codeword codeword{};

    auto note = [&](int pass) {
        if (schedule)
            schedule->push_back({context.round, pass, work.hard_sync});
    };
    auto judge = [&](int pass, Decoder source, int errors) -> std::optional<DecodedFrame> {
        hard_errors = errors;
        snr = -99;
        if (all_zero(codeword))
            return std::nullopt;
        if (source == Decoder::BeliefPropagation) {
            if (!belief_propagation_accepts(pass, errors, work.sync_value)) {
                hard_errors = -1;
                return std::nullopt;
            }
        } else if (errors < 0) {
            hard_errors = -1;
            return std::nullopt;
        }
        if (!decoder::crc_ok(message) || !frame_is_valid(message))
            return std::nullopt;
        if (source == Decoder::OrderedStatistics &&
            near_repeat(freq, start_time, decoder::decode_message(message)))
            return std::nullopt;
        return accept_frame(context.sync_events, freq, start_time, work.sync_value, context.handler,
                            message, context.subtract, work, snr);
    };
    auto bp = [&](const Reliabilities& metrics, int iterations, bool early_stop,
                  const ToneMetrics* tones) {
        return decoder::belief_propagation(metrics, message, codeword, iterations, early_stop,
                                           tones);
    };

    note(1);
    if (auto f = judge(1, Decoder::BeliefPropagation, bp(work.metrics_max, 60, true, nullptr)))
        return f;
    note(2);
    if (auto f = judge(2, Decoder::BeliefPropagation, bp(work.metrics_log, 60, true, nullptr)))
        return f;
    note(3);
    std::fill(work.metrics_max.begin(), work.metrics_max.begin() + 24, 0.0f);
    if (auto f = judge(3, Decoder::BeliefPropagation, bp(work.metrics_max, 60, true, nullptr)))
        return f;
    note(4);
    std::fill(work.metrics_max.begin() + 24, work.metrics_max.begin() + 48, 0.0f);
    if (auto f = judge(4, Decoder::BeliefPropagation, bp(work.metrics_max, 60, true, nullptr)))
        return f;
    if (work.hard_sync >= 9 && context.long_bp_budget > 0) {
        note(5);
        --context.long_bp_budget;
        Reliabilities scaled;
        std::transform(work.metrics_saved.begin(), work.metrics_saved.end(), scaled.begin(),
                       [](float v) { return 1.5f * v; });
        if (auto f = judge(5, Decoder::BeliefPropagation, bp(scaled, 150, false, nullptr)))
            return f;
    }

    note(7);
    group_metrics(work, 3, work.scale_factor, work.metrics_triple);
    int errors = bp(work.metrics_triple, 60, true, nullptr);
    if (errors < 0) {
        fading_.demodulate(work, freq, deep);
        if (work.fading_valid)
            errors = bp(work.metrics_fading, 60, true, &work.tone_table);
    }
    if (auto f = judge(7, Decoder::BeliefPropagation, errors))
        return f;

    // Deep decoding scores the tones coherently, also in the last round, whose
    // many weak candidates need a codeword closer to the metrics.
    if (deep && work.hard_sync >= 9) {
        note(13);
        coherent_.demodulate(work);
        if (auto f = judge(13, Decoder::BeliefPropagation,
                           bp(work.metrics_coherent_llr, 60, true, &work.coherent_tones)))
            return f;
        if (auto f = judge(13, Decoder::OrderedStatistics,
                           ordered_statistics(work.metrics_coherent, nullptr, deep, message,
                                              codeword, final_round)))
            return f;
    }

    if (!final_round && work.hard_sync >= 9) {
        note(8);
        if (auto f =
                judge(8, Decoder::OrderedStatistics,
                      ordered_statistics(work.metrics_saved, nullptr, deep, message, codeword)))
            return f;
        if (deep) {
            note(9);
            group_metrics(work, 2, work.scale_factor, work.metrics_pair);
            if (auto f =
                    judge(9, Decoder::OrderedStatistics,
                          ordered_statistics(work.metrics_pair, nullptr, deep, message, codeword)))
                return f;
        }
        if (work.hard_sync >= 10 || deep) {
            note(10);
            if (auto f = judge(
                    10, Decoder::OrderedStatistics,
                    ordered_statistics(work.metrics_triple, nullptr, deep, message, codeword)))
                return f;
        }
    }
    if (!final_round) {
        note(11);
        if (auto f = judge(11, Decoder::OrderedStatistics,
                           fading_ordered_statistics(work, freq, message, codeword)))
            return f;
    }

    if (!ap_patterns.empty() && work.hard_sync >= 9) {
        note(12);
        return run_ap_passes(context, work, freq, start_time, hard_errors, snr);
    }
    hard_errors = -1;
    return std::nullopt;
}

} // namespace veloxcore
