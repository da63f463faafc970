#pragma once
// A-priori decoding: when every plain pass fails on a well-synchronised
// candidate, the decoder tries again assuming it is a directed frame between
// the own station and a recently heard one.

#include "core/osd.h"
#include "decoder/candidate_work.h"
#include "decoder/coherent_demodulator.h"
#include "decoder/submode_profile.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace veloxcore {

// Pins message bits for a-priori decoding: 0 or 1 fixes the bit, -1 leaves it free.
using ApPattern = decoder::KnownBits;

// A codeword a pass accepted: its message and the positions it corrected.
struct AcceptedCodeword
{
    MessageBits message;
    int hard_errors;
};

// A-priori check of a decoded message against a pattern: every fixed bit
// agrees, and a non-zero number field comes only with one of the two SNR
// commands (25 and 29). CRC and layout are checked separately.
bool ap_pattern_agrees(const MessageBits& message, const ApPattern& pattern);

// The tones a pattern leaves each data symbol: those whose three bits agree
// with every bit the pattern fixes in that symbol.
ToneMasks ap_tone_masks(const ApPattern& pattern);

// Where the metrics of an a-priori decode come from, which sets how far from
// what noise gives its codeword must lie.
enum class ApMetrics {
    Plain,           // plain decoding's
    Deep,            // deep decoding's, the received symbols scored as they are
    FittedToPattern, // deep decoding's coherent metrics, their phase model found
                     // with the pattern's known tones as pilots
};

// A-priori decoding of one metric set under one pattern, its fixed bits pinned
// far beyond every metric: belief propagation first when `with_bp`, then
// ordered statistics, which deep decoding widens by the extended search. A
// result stands when it agrees with the pattern, passes the CRC and the layout
// checks, and needed corrections worth at most 0.12 of the set's total
// reliability. In deep decoding a pattern that fixes both calls is decoded
// instead by weighing every codeword it allows: the closest that stands is
// taken within 0.20, when the next closest lies 0.0065 further and its
// correlation with the set is 6.5 times the root of the set's summed squares
// (what noise gives a codeword has that root as its spread), 7 times on
// metrics fitted to the pattern. Returns the number of corrected positions,
// or -1 (message and codeword then hold whatever the last attempt left).
int ap_decode(const Reliabilities& base, const ApPattern& pattern, bool with_bp, ApMetrics metrics,
              MessageBits& message, Codeword& codeword);

// The a-priori passes of one run, over the patterns the run's own and heard
// callsigns give.
class AprioriPasses
{
public:
    explicit AprioriPasses(const SubmodeProfile& profile);

    // The run's patterns, in the order they are tried: each heard call to the
    // own one, anyone to the own one, then each heard call to anyone.
    void build(int own_callsign, const std::vector<int>& heard_callsigns);
    // Appends the pattern of a frame from one code to another; 0 leaves a call free.
    void add(int from_code, int to_code);
    const std::vector<ApPattern>& patterns() const { return patterns_; }

    // Every pattern on the candidate's saved metrics (with belief propagation),
    // on its metrics of symbol triples and, in deep decoding, on the metrics
    // the coherent pass has left (in the last round too) and then on the
    // coherent metrics whose phase model the pattern's known tones helped
    // find; the first codeword that stands.
    std::optional<AcceptedCodeword> run(const CandidateWork& work, bool deep,
                                        const CoherentDemodulator& coherent) const;

private:
    std::optional<AcceptedCodeword> sweep(const Reliabilities& base, bool with_bp,
                                          ApMetrics metrics, MessageBits& message,
                                          Codeword& codeword) const;

    const SubmodeProfile& profile_;
    std::vector<ApPattern> patterns_;
};

} // namespace veloxcore
