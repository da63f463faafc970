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

// Under deep decoding, a hypothesis that fixes both calls (61 bits) leaves 26 bits free: the
// search over them goes to order 4 and keeps only codewords that pass the CRC. Its noise
// codewords lie at 0.20 of the total reliability or beyond, against 0.12 for hypotheses that
// fix one call, while most true ones it finds at -23 dB lie between 0.12 and 0.20.
constexpr int kBothCallsKnown = 61;
constexpr std::size_t kKnownSearchBudget = 40000;
constexpr float kOneCallLimit = 0.12f;
constexpr float kBothCallsLimit = 0.16f;

int known_bit_count(const ApPattern& pattern)
{
    return int(std::count_if(pattern.begin(), pattern.end(), [](std::int8_t b) { return b >= 0; }));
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

int ap_decode(const Reliabilities& base, const ApPattern& pattern, bool with_bp, bool deep,
              MessageBits& message, Codeword& codeword)
{
    float total = 0, largest = 0;
    for (float v : base) {
        total += std::abs(v);
        largest = std::max(largest, std::abs(v));
    }
    if (total <= 0)
        return -1;
    const bool both_calls = deep && known_bit_count(pattern) >= kBothCallsKnown;
    const float limit = both_calls ? kBothCallsLimit : kOneCallLimit;
    const float pin = 4 * largest + 10;
    Reliabilities pinned = base;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] >= 0)
            pinned[87 + i] = pattern[i] ? pin : -pin;

    // The corrections a codeword needed against the base set, and their cost.
    auto corrections = [&](int errors) {
        if (errors < 0 || !ap_pattern_agrees(message, pattern) || !decoder::crc_ok(message) ||
            !frame_is_valid(message))
            return -1;
        float cost = 0;
        int count = 0;
        for (int i = 0; i < kBitCount; ++i) {
            if ((base[i] > 0) != (codeword[i] != 0)) {
                ++count;
                cost += std::abs(base[i]);
            }
        }
        return cost <= limit * total ? count : -1;
    };
    if (with_bp) {
        const int count =
            corrections(decoder::belief_propagation(pinned, message, codeword, 60, true, nullptr));
        if (count >= 0)
            return count;
    }
    float distance = 0;
    if (both_calls)
        return corrections(decoder::ordered_statistics_decode_known(
            base, pattern, kKnownSearchBudget, message, codeword, &distance));
    return corrections(decoder::ordered_statistics_decode(pinned, message, codeword, 2, &distance,
                                                          deep, nullptr, nullptr));
}

std::optional<AcceptedCodeword> AprioriPasses::run(const CandidateWork& work, bool deep) const
{
    MessageBits message{};
    Codeword codeword{};
    if (auto accepted = sweep(work.metrics_saved, true, deep, message, codeword))
        return accepted;
    if (auto accepted = sweep(work.metrics_triple, false, deep, message, codeword))
        return accepted;
    // The coherent pass of deep decoding has left its metrics, in the last round too.
    if (deep)
        if (auto accepted = sweep(work.metrics_coherent, false, deep, message, codeword))
            return accepted;
    return std::nullopt;
}

std::optional<AcceptedCodeword> AprioriPasses::sweep(const Reliabilities& base, bool with_bp,
                                                     bool deep, MessageBits& message,
                                                     Codeword& codeword) const
{
    for (const ApPattern& pattern : patterns_) {
        const int count = ap_decode(base, pattern, with_bp, deep, message, codeword);
        if (count >= 0)
            return AcceptedCodeword{message, count};
    }
    return std::nullopt;
}

} // namespace veloxcore
