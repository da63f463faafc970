// A-priori decoding: when every plain pass fails on a well-synchronised
// candidate, try again assuming it is a directed frame between the own station
// and a recently heard one, and accept only a frame that agrees with the
// assumption and needed little correction of what was received.

#include "decoder/apriori.h"

#include "core/osd.h"
#include "decoder/frame_check.h"

#include <algorithm>
#include <cmath>

namespace veloxcore {
namespace {

constexpr int kCallsignMask = 0x0FFFFFFF;
constexpr std::size_t kMaxHeard = 16;

// Under deep decoding, a hypothesis that fixes both calls (61 bits) leaves 14 bits free
// before the CRC: every codeword it allows is weighed, and the closest valid one stands within
// 0.20 of the total reliability, 0.0065 of it closer than the next, and with a correlation
// (total less twice the distance) of 6.5 times the root of the summed squared metrics. On
// noise that correlation, in those units, lies at 2.2 to 2.5 with a spread of 0.7 to 0.8 in
// Normal and Turbo alike, and one in 10,000 reaches 5; the share of the total alone spreads
// wider where a few metrics carry most of the weight. Hypotheses that fix one call keep the
// ordered search and 0.12, where noise codewords that pass the CRC and the layout begin; in
// deep decoding their correlation must also reach 7 times that root. The coherent metrics
// whose phase model a hypothesis's known tones found fit noise to the hypothesis: there a
// noise codeword that stood under the own call lay at 0.103 of the total with a correlation
// of 6.1 (one in 2,000 Fast noise windows), and others at 5.9 to 7.4 (150 Normal windows),
// while frames to the own call at -25 to -23 dB in Normal showed 7.8 and more. Under both
// calls those metrics gave the closest noise codeword within 0.20 a correlation of 4.3 to 6.25
// (45 codewords in 2,000 Turbo windows) and 6.26 and 6.33 (2 in 1,000 Normal windows), and one
// of 6.51 stood as a false frame in 2,000 Slow windows: there both calls ask 7 as well.
constexpr int kBothCallsKnown = 61;
constexpr float kOneCallLimit = 0.12f;
constexpr float kOneCallSpread = 7.0f;
constexpr float kBothCallsLimit = 0.20f;
constexpr float kBothCallsGap = 0.0065f;
constexpr float kBothCallsSpread = 6.5f;
constexpr float kFittedBothCallsSpread = 7.0f;

int known_bit_count(const ApPattern& pattern)
{
    return int(std::count_if(pattern.begin(), pattern.end(), [](std::int8_t b) { return b >= 0; }));
}

bool fixes_both_calls(const ApPattern& pattern)
{
    return known_bit_count(pattern) >= kBothCallsKnown;
}

} // namespace

bool ap_pattern_agrees(const MessageBits& message, const ApPattern& pattern)
{
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] >= 0 && (message[i] != 0) != (pattern[i] == 1))
            return false;
    const bool has_number =
        std::any_of(message.begin() + 66, message.begin() + 72, [](std::int8_t b) { return b; });
    if (has_number) {
        int command = 0;
        for (int i = 59; i <= 63; ++i)
            command = 2 * command + (message[i] != 0);
        if ((command & ~4) != 25)
            return false;
    }
    return true;
}

ToneMasks ap_tone_masks(const ApPattern& pattern)
{
    ToneMasks masks;
    masks.fill(0xFF);
    // Data symbols 29 on carry the message bits, three to a symbol, the first the highest.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] < 0)
            continue;
        const int shift = 2 - int(i % 3);
        std::uint8_t allowed = 0;
        for (int t = 0; t < 8; ++t)
            if (((t >> shift) & 1) == pattern[i])
                allowed |= std::uint8_t(1 << t);
        masks[29 + i / 3] &= allowed;
    }
    return masks;
}

AprioriPasses::AprioriPasses(const SubmodeProfile& profile) : profile_(profile) {}

void AprioriPasses::add(int from_code, int to_code)
{
    ApPattern pattern;
    pattern.fill(-1);
    pattern[0] = 0;
    pattern[1] = 1;
    pattern[2] = 1;
    auto put_code = [&](int first_bit, int code) {
        for (int i = 0; i < 28; ++i)
            pattern[first_bit + i] = std::int8_t((code >> (27 - i)) & 1);
    };
    if (from_code != 0)
        put_code(3, from_code);
    if (to_code != 0)
        put_code(31, to_code);
    pattern[72] = 0;
    pattern[74] = 1;
    patterns_.push_back(pattern);
}

void AprioriPasses::build(int own_callsign, const std::vector<int>& heard_callsigns)
{
    patterns_.clear();
    const int own = own_callsign & kCallsignMask;
    std::vector<int> heard;
    for (int code : heard_callsigns) {
        if (heard.size() == kMaxHeard)
            break;
        code &= kCallsignMask;
        if (profile_.heard_list_skips_zero_and_own && (code == 0 || code == own))
            continue;
        if (std::find(heard.begin(), heard.end(), code) == heard.end())
            heard.push_back(code);
    }
    if (own != 0) {
        for (int h : heard)
            add(h, own);
        add(0, own);
    }
    for (int h : heard)
        add(h, 0);
}

namespace {

// Whether a decoded message may stand under the pattern: it agrees with it, passes the CRC
// and has a layout.
bool ap_message_stands(const MessageBits& message, const ApPattern& pattern)
{
    return ap_pattern_agrees(message, pattern) && decoder::crc_ok(message) &&
           frame_is_valid(message);
}

// The positions where the codeword contradicts the decisions of the base set, and the sum of
// their magnitudes.
std::pair<int, float> correction_cost(const Reliabilities& base, const Codeword& codeword)
{
    float cost = 0;
    int count = 0;
    for (int i = 0; i < kBitCount; ++i) {
        if ((base[i] > 0) != (codeword[i] != 0)) {
            ++count;
            cost += std::abs(base[i]);
        }
    }
    return {count, cost};
}

// The spread of what noise gives a codeword's correlation with the metrics.
float root_of_squares(const Reliabilities& base)
{
    float squares = 0;
    for (float v : base)
        squares += v * v;
    return std::sqrt(squares);
}

// Every codeword the pattern allows weighed: the closest that stands, within the limit, clear
// of the next, and further from what noise gives than `spread` times its spread.
int both_calls_decode(const Reliabilities& base, const ApPattern& pattern, float total,
                      float spread, MessageBits& message, Codeword& codeword)
{
    float best = 0, second = 0;
    const int errors = decoder::known_codewords_decode(
        base, pattern, kBothCallsLimit * total,
        [&](const MessageBits& m) { return ap_message_stands(m, pattern); }, message, codeword,
        &best, &second);
    const bool clear = second - best >= kBothCallsGap * total;
    const bool beyond_noise = total - 2 * best >= spread * root_of_squares(base);
    return errors >= 0 && clear && beyond_noise ? errors : -1;
}

} // namespace

int ap_decode(const Reliabilities& base, const ApPattern& pattern, bool with_bp, ApMetrics metrics,
              MessageBits& message, Codeword& codeword)
{
    const bool deep = metrics != ApMetrics::Plain;
    float total = 0, largest = 0;
    for (float v : base) {
        total += std::abs(v);
        largest = std::max(largest, std::abs(v));
    }
    if (total <= 0)
        return -1;
    if (deep && fixes_both_calls(pattern)) {
        const float spread =
            metrics == ApMetrics::FittedToPattern ? kFittedBothCallsSpread : kBothCallsSpread;
        return both_calls_decode(base, pattern, total, spread, message, codeword);
    }
    const float pin = 4 * largest + 10;
    Reliabilities pinned = base;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] >= 0)
            pinned[87 + i] = pattern[i] ? pin : -pin;

    // The corrections a codeword needed against the base set, when they cost little enough.
    auto corrections = [&](int errors) {
        if (errors < 0 || !ap_message_stands(message, pattern))
            return -1;
        const auto [count, cost] = correction_cost(base, codeword);
        const bool beyond_noise =
            !deep || total - 2 * cost >= kOneCallSpread * root_of_squares(base);
        return cost <= kOneCallLimit * total && beyond_noise ? count : -1;
    };
    if (with_bp) {
        const int count = corrections(decoder::belief_propagation(
            pinned, message, codeword, 60, decoder::EarlyStop::Stalled, nullptr));
        if (count >= 0)
            return count;
    }
    float distance = 0;
    return corrections(decoder::ordered_statistics_decode(pinned, message, codeword, 2, &distance,
                                                          deep, nullptr, nullptr));
}

std::optional<AcceptedCodeword> AprioriPasses::run(const CandidateWork& work, bool deep,
                                                   const CoherentDemodulator& coherent) const
{
    MessageBits message{};
    Codeword codeword{};
    const ApMetrics received = deep ? ApMetrics::Deep : ApMetrics::Plain;
    if (auto accepted = sweep(work.metrics_saved, true, received, message, codeword))
        return accepted;
    if (auto accepted = sweep(work.metrics_triple, false, received, message, codeword))
        return accepted;
    if (!deep)
        return std::nullopt;
    // The coherent pass of deep decoding has left its metrics, in the last round too.
    if (auto accepted = sweep(work.metrics_coherent, false, received, message, codeword))
        return accepted;
    // The known tones of a pattern are pilots: at these levels the Costas symbols alone
    // often settle on a wrong phase model.
    for (const ApPattern& pattern : patterns_) {
        const Reliabilities metrics = coherent.demodulate_known(work, ap_tone_masks(pattern));
        const int count =
            ap_decode(metrics, pattern, false, ApMetrics::FittedToPattern, message, codeword);
        if (count >= 0)
            return AcceptedCodeword{message, count};
    }
    return std::nullopt;
}

std::optional<AcceptedCodeword> AprioriPasses::sweep(const Reliabilities& base, bool with_bp,
                                                     ApMetrics metrics, MessageBits& message,
                                                     Codeword& codeword) const
{
    for (const ApPattern& pattern : patterns_) {
        const int count = ap_decode(base, pattern, with_bp, metrics, message, codeword);
        if (count >= 0)
            return AcceptedCodeword{message, count};
    }
    return std::nullopt;
}

} // namespace veloxcore
