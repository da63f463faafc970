#include "core/osd.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

namespace veloxcore::decoder {
namespace {

// A codeword-length bit vector: bit n is bit n % 64 of word n / 64.
struct Bits174
{
    std::array<std::uint64_t, 3> words{};

    bool test(std::size_t n) const { return ((words[n / 64] >> (n % 64)) & 1u) != 0; }
    void set(std::size_t n) { words[n / 64] |= std::uint64_t{1} << (n % 64); }
    static Bits174 single(std::size_t n)
    {
        Bits174 bits;
        bits.set(n);
        return bits;
    }

    Bits174& operator^=(const Bits174& other)
    {
        for (std::size_t w = 0; w < words.size(); ++w)
            words[w] ^= other.words[w];
        return *this;
    }
    friend Bits174 operator^(Bits174 a, const Bits174& b) { return a ^= b; }
    friend bool operator==(const Bits174&, const Bits174&) = default;

    int count() const
    {
        return std::popcount(words[0]) + std::popcount(words[1]) + std::popcount(words[2]);
    }
};

using GeneratorRows = std::array<Bits174, kMessageBitCount>;

// Row i is the codeword of the message whose only 1 is bit i.
GeneratorRows build_systematic_generator()
{
    GeneratorRows rows{};
    for (std::size_t i = 0; i < kMessageBitCount; ++i) {
        for (std::size_t j = 0; j < kParityBitCount; ++j) {
            if (parity_bit(j, i))
                rows[i].set(j);
        }
        rows[i].set(kParityBitCount + i);
    }
    return rows;
}

// Built on first use by whichever decoder thread gets there first; the others wait for it.
const GeneratorRows& systematic_generator()
{
    static const GeneratorRows rows = build_systematic_generator();
    return rows;
}

Bits174 hard_decisions(const Reliabilities& reliabilities)
{
    Bits174 bits;
    for (std::size_t v = 0; v < kCodewordBitCount; ++v) {
        if (reliabilities[v] > 0.0f)
            bits.set(v);
    }
    return bits;
}

// The best candidate so far, measured against the received decisions.
class CandidateSearch
{
public:
    CandidateSearch(const Reliabilities& received, const Bits174& first)
        : decisions_(hard_decisions(received))
    {
        for (std::size_t v = 0; v < kCodewordBitCount; ++v)
            magnitude_[v] = std::fabs(detail::usable(received[v]));
        best_ = first;
        best_distance_ = distance(first);
    }

    void consider(const Bits174& candidate)
    {
        if (candidate == best_)
            return;
        const float d = distance(candidate);
        if (d < best_distance_) {
            second_distance_ = best_distance_;
            best_ = candidate;
            best_distance_ = d;
        } else if (d < second_distance_) {
            second_distance_ = d;
        }
    }

    const Bits174& best() const { return best_; }
    float best_distance() const { return best_distance_; }
    float second_distance() const { return second_distance_; }
    int best_disagreements() const { return (best_ ^ decisions_).count(); }

private:
    float distance(const Bits174& candidate) const
    {
        float sum = 0.0f;
        const Bits174 differ = candidate ^ decisions_;
        for (std::size_t w = 0; w < differ.words.size(); ++w) {
            for (std::uint64_t bits = differ.words[w]; bits != 0; bits &= bits - 1)
                sum += magnitude_[64 * w + static_cast<std::size_t>(std::countr_zero(bits))];
        }
        return sum;
    }

    Bits174 decisions_;
    std::array<float, kCodewordBitCount> magnitude_;
    Bits174 best_;
    float best_distance_ = 0.0f;
    float second_distance_ = std::numeric_limits<float>::max();
};

constexpr std::size_t kSignatureLength = 43;
constexpr int kTripleSignatureErrors = 7;
constexpr std::size_t kPairCount = kMessageBitCount * (kMessageBitCount - 1) / 2;
constexpr std::size_t kBucketCount = 1u << 16;

// Quadruples as two pairs of rows: the pairs are bucketed by the low 16 bits of their
// combined signature, and each pair (a, b) looks only in the buckets within one bit of the
// key that would cancel the reference, taking the pairs (e, f) that start after b.
void search_quadruples(const GeneratorRows& rows, const Bits174& c0,
                       const std::array<std::uint64_t, kMessageBitCount>& signature,
                       std::uint64_t reference, CandidateSearch& search)
{
    // Counting sort of the pairs by key. Placing them from the last pair backwards at the
    // end of their bucket keeps generation order within each bucket and leaves the table
    // holding each bucket's start, so bucket k is [bucket_start[k], bucket_start[k + 1]).
    const auto pair_key = [&](std::size_t i, std::size_t j) {
        return static_cast<std::uint16_t>(signature[i] ^ signature[j]);
    };
    std::vector<std::uint32_t> bucket_start(kBucketCount + 1, 0);
    for (std::size_t i = 0; i < kMessageBitCount; ++i) {
        for (std::size_t j = i + 1; j < kMessageBitCount; ++j)
            ++bucket_start[pair_key(i, j)];
    }
    std::partial_sum(bucket_start.begin(), bucket_start.end(), bucket_start.begin());

    std::vector<std::uint16_t> first(kPairCount);
    std::vector<std::uint16_t> second(kPairCount);
    for (std::size_t i = kMessageBitCount; i-- > 0;) {
        for (std::size_t j = kMessageBitCount; --j > i;) {
            const std::uint32_t slot = --bucket_start[pair_key(i, j)];
            first[slot] = static_cast<std::uint16_t>(i);
            second[slot] = static_cast<std::uint16_t>(j);
        }
    }

    for (std::size_t a = 0; a < kMessageBitCount; ++a) {
        for (std::size_t b = a + 1; b < kMessageBitCount; ++b) {
            const auto wanted = static_cast<std::uint16_t>(signature[a] ^ signature[b] ^ reference);
            const Bits174 ab = c0 ^ rows[a] ^ rows[b];
            for (unsigned probe = 0; probe <= 16; ++probe) {
                const unsigned key = probe == 0 ? wanted : wanted ^ (1u << (probe - 1));
                for (std::uint32_t n = bucket_start[key]; n < bucket_start[key + 1]; ++n) {
                    if (first[n] > b)
                        search.consider(ab ^ rows[first[n]] ^ rows[second[n]]);
                }
            }
        }
    }
}

// A basis of the most reliable independent positions, in the order given: row k of the
// eliminated generator has its only basis 1 at basis position k.
struct Basis
{
    GeneratorRows rows;
    std::array<std::uint8_t, kMessageBitCount> position;
    std::array<bool, kCodewordBitCount> in_basis{};
};

bool eliminate(const std::array<std::uint8_t, kCodewordBitCount>& order, Basis& b)
{
    b.rows = systematic_generator();
    std::size_t found = 0;
    for (std::size_t n = 0; n < kCodewordBitCount && found < kMessageBitCount; ++n) {
        const std::size_t q = order[n];
        std::size_t r = found;
        while (r < kMessageBitCount && !b.rows[r].test(q))
            ++r;
        if (r == kMessageBitCount)
            continue;
        std::swap(b.rows[found], b.rows[r]);
        for (std::size_t other = 0; other < kMessageBitCount; ++other) {
            if (other != found && b.rows[other].test(q))
                b.rows[other] ^= b.rows[found];
        }
        b.position[found] = static_cast<std::uint8_t>(q);
        b.in_basis[q] = true;
        ++found;
    }
    return found == kMessageBitCount;
}

// The codeword that takes the decisions at every basis position.
Bits174 reencode(const Basis& b, const Bits174& decisions)
{
    Bits174 c0;
    for (std::size_t k = 0; k < kMessageBitCount; ++k) {
        if (decisions.test(b.position[k]))
            c0 ^= b.rows[k];
    }
    return c0;
}

// The codeword of a message: the sum of its set bits' generator rows.
Bits174 encode_bits(const MessageBits& message)
{
    const GeneratorRows& rows = systematic_generator();
    Bits174 c;
    for (std::size_t i = 0; i < kMessageBitCount; ++i) {
        if (message[i] != 0)
            c ^= rows[i];
    }
    return c;
}

MessageBits message_half(const Bits174& codeword)
{
    MessageBits message;
    for (std::size_t i = 0; i < kMessageBitCount; ++i)
        message[i] = codeword.test(kParityBitCount + i) ? 1 : 0;
    return message;
}

// Sets the CRC bits 75..86 (the first the most significant) so that the CRC holds.
void complete_crc(MessageBits& message)
{
    std::fill(message.begin() + 75, message.end(), std::int8_t{0});
    const std::uint16_t crc = crc_syndrome(message);
    for (std::size_t j = 0; j < 12; ++j)
        message[75 + j] = static_cast<std::int8_t>((crc >> (11 - j)) & 1u);
}

// In place: entry x becomes the sum over v of entry v times (-1) to the parity of x & v.
void walsh_hadamard(std::vector<float>& values)
{
    for (std::size_t half = 1; half < values.size(); half *= 2) {
        for (std::size_t block = 0; block < values.size(); block += 2 * half) {
            for (std::size_t i = block; i < block + half; ++i) {
                const float a = values[i], b = values[i + half];
                values[i] = a + b;
                values[i + half] = a - b;
            }
        }
    }
}

// The codewords whose messages keep the known bits among bits 0..74 and pass the CRC: the
// one with every free bit 0, and for each free bit the change that setting it makes, its CRC
// following.
struct KnownCodewords
{
    Bits174 first;
    std::vector<Bits174> change;

    // The codeword of free value x, bit k of x setting free bit k.
    Bits174 codeword(std::uint32_t x) const
    {
        Bits174 c = first;
        for (std::size_t k = 0; k < change.size(); ++k) {
            if ((x >> k) & 1u)
                c ^= change[k];
        }
        return c;
    }
};

std::optional<KnownCodewords> known_codewords(const KnownBits& known)
{
    MessageBits first{};
    std::vector<std::size_t> free_bits;
    for (std::size_t i = 0; i < 75; ++i) {
        if (known[i] < 0)
            free_bits.push_back(i);
        else
            first[i] = known[i] != 0 ? 1 : 0;
    }
    if (free_bits.size() > std::size_t(kExhaustiveFreeBits))
        return std::nullopt;
    complete_crc(first);
    MessageBits zero{};
    complete_crc(zero);
    const Bits174 zero_codeword = encode_bits(zero);
    KnownCodewords out{encode_bits(first), {}};
    for (std::size_t bit : free_bits) {
        MessageBits unit{};
        unit[bit] = 1;
        complete_crc(unit);
        out.change.push_back(encode_bits(unit) ^ zero_codeword);
    }
    return out;
}

// Entry x scores free value x: sum_p |r_p| (-1)^(first_p ^ d_p ^ <x, column_p>), d the
// received decisions and column_p the free bits whose change touches position p, which is the
// total reliability less twice the codeword's distance. It is the Walsh-Hadamard transform of
// the signed magnitudes summed per column.
std::vector<float> free_value_scores(const Reliabilities& received, const KnownCodewords& under,
                                     float& total)
{
    const Bits174 decisions = hard_decisions(received);
    std::vector<float> score(std::size_t{1} << under.change.size(), 0.0f);
    total = 0.0f;
    for (std::size_t p = 0; p < kCodewordBitCount; ++p) {
        const float magnitude = std::fabs(detail::usable(received[p]));
        std::size_t column = 0;
        for (std::size_t k = 0; k < under.change.size(); ++k) {
            if (under.change[k].test(p))
                column |= std::size_t{1} << k;
        }
        score[column] += under.first.test(p) == decisions.test(p) ? magnitude : -magnitude;
        total += magnitude;
    }
    walsh_hadamard(score);
    return score;
}

} // namespace

void refine_reliabilities(const Reliabilities& reliabilities, int iterations, float factor,
                          Reliabilities& refined, const ToneMetrics* tone_metrics)
{
    Reliabilities working;
    std::transform(reliabilities.begin(), reliabilities.end(), working.begin(), detail::usable);
    detail::CheckMessages to_position{};
    detail::EdgeValues transformed{};

    for (int g = 0; g < iterations; ++g) {
        if (tone_metrics != nullptr && g != 0)
            detail::refresh_from_tone_metrics(*tone_metrics, to_position, factor, working);

        for (std::size_t h = 0; h < kCheckCount; ++h) {
            for (int i = 0; i < kParityChecks[h][0]; ++i) {
                const auto v = static_cast<std::size_t>(kParityChecks[h][i + 1]);
                const auto own = static_cast<std::size_t>(detail::kMemberSlot[h][i]);
                float others = 0.0f;
                for (std::size_t k = 0; k < kChecksPerPosition; ++k) {
                    if (k != own)
                        others += to_position[v][k];
                }
                transformed[h][i] = std::tanh(-0.5f * (factor * others + working[v]));
            }
        }
        for (std::size_t v = 0; v < kCodewordBitCount; ++v) {
            for (std::size_t k = 0; k < kChecksPerPosition; ++k)
                to_position[v][k] = detail::check_belief(transformed, v, k);
        }
    }

    for (std::size_t v = 0; v < kCodewordBitCount; ++v) {
        refined[v] =
            working[v] + factor * (to_position[v][0] + to_position[v][1] + to_position[v][2]);
    }
}

int ordered_statistics_decode(const Reliabilities& received, MessageBits& message,
                              Codeword& codeword, int depth, float* best_distance,
                              bool extended_search, float* second_distance,
                              const Reliabilities* ordering)
{
    const Reliabilities& order_by = ordering != nullptr ? *ordering : received;

    // Most reliable first; equal magnitudes keep ascending position order.
    std::array<float, kCodewordBitCount> order_magnitude;
    std::array<std::uint8_t, kCodewordBitCount> order;
    for (std::size_t v = 0; v < kCodewordBitCount; ++v)
        order_magnitude[v] = std::fabs(detail::usable(order_by[v]));
    std::iota(order.begin(), order.end(), std::uint8_t{0});
    std::sort(order.begin(), order.end(), [&](std::uint8_t a, std::uint8_t b) {
        return order_magnitude[a] > order_magnitude[b] ||
               (order_magnitude[a] == order_magnitude[b] && a < b);
    });
    const Bits174 order_decisions = hard_decisions(order_by);

    Basis b;
    if (!eliminate(order, b))
        return -1;
    const GeneratorRows& rows = b.rows;
    const Bits174 c0 = reencode(b, order_decisions);
    CandidateSearch search(received, c0);

    if (depth >= 1) {
        for (std::size_t i = 0; i < kMessageBitCount; ++i) {
            const Bits174 single = c0 ^ rows[i];
            search.consider(single);
            if (depth == 1)
                continue;
            for (std::size_t j = i + 1; j < kMessageBitCount; ++j)
                search.consider(single ^ rows[j]);
        }
    }

    if (depth == 2 && extended_search) {
        // Signatures: each row's bits at the 43 most reliable positions outside the basis.
        std::array<std::uint64_t, kMessageBitCount> signature{};
        std::uint64_t reference = 0;
        const Bits174 residual = order_decisions ^ c0;
        std::size_t taken = 0;
        for (std::size_t n = 0; n < kCodewordBitCount && taken < kSignatureLength; ++n) {
            const std::size_t q = order[n];
            if (b.in_basis[q])
                continue;
            for (std::size_t r = 0; r < kMessageBitCount; ++r) {
                if (rows[r].test(q))
                    signature[r] |= std::uint64_t{1} << taken;
            }
            if (residual.test(q))
                reference |= std::uint64_t{1} << taken;
            ++taken;
        }

        for (std::size_t i = 0; i < kMessageBitCount; ++i) {
            for (std::size_t j = i + 1; j < kMessageBitCount; ++j) {
                const std::uint64_t ij = signature[i] ^ signature[j] ^ reference;
                for (std::size_t l = j + 1; l < kMessageBitCount; ++l) {
                    if (std::popcount(ij ^ signature[l]) <= kTripleSignatureErrors)
                        search.consider(c0 ^ rows[i] ^ rows[j] ^ rows[l]);
                }
            }
        }

        if (ordering == nullptr)
            search_quadruples(rows, c0, signature, reference, search);
    }

    const Bits174& best = search.best();
    for (std::size_t v = 0; v < kCodewordBitCount; ++v)
        codeword[v] = best.test(v) ? 1 : 0;
    std::copy(codeword.begin() + kParityBitCount, codeword.end(), message.begin());
    if (best_distance != nullptr)
        *best_distance = search.best_distance();
    if (second_distance != nullptr)
        *second_distance = search.second_distance();
    return search.best_disagreements();
}

int known_codewords_decode(const Reliabilities& received, const KnownBits& known,
                           float max_distance,
                           const std::function<bool(const MessageBits&)>& accepts,
                           MessageBits& message, Codeword& codeword, float* best_distance,
                           float* second_distance)
{
    const std::optional<KnownCodewords> under = known_codewords(known);
    if (!under)
        return -1;
    float total = 0.0f;
    const std::vector<float> score = free_value_scores(received, *under, total);
    const auto distance_of = [&](std::uint32_t x) { return 0.5f * (total - score[x]); };

    // Best first, as a heap of the free values; the next one whose message is accepted.
    std::vector<std::uint32_t> heap(score.size());
    std::iota(heap.begin(), heap.end(), std::uint32_t{0});
    const auto lower = [&](std::uint32_t a, std::uint32_t b) { return score[a] < score[b]; };
    std::make_heap(heap.begin(), heap.end(), lower);
    const auto next_accepted = [&]() -> std::optional<std::uint32_t> {
        while (!heap.empty()) {
            std::pop_heap(heap.begin(), heap.end(), lower);
            const std::uint32_t x = heap.back();
            heap.pop_back();
            if (accepts(message_half(under->codeword(x))))
                return x;
        }
        return std::nullopt;
    };
    const std::optional<std::uint32_t> best = next_accepted();
    if (!best || distance_of(*best) > max_distance)
        return -1;
    if (second_distance != nullptr) {
        const std::optional<std::uint32_t> second = next_accepted();
        *second_distance = second ? distance_of(*second) : std::numeric_limits<float>::infinity();
    }

    const Bits174 c = under->codeword(*best);
    for (std::size_t v = 0; v < kCodewordBitCount; ++v)
        codeword[v] = c.test(v) ? 1 : 0;
    message = message_half(c);
    const Bits174 differ = c ^ hard_decisions(received);
    if (best_distance != nullptr) {
        float distance = 0.0f;
        for (std::size_t v = 0; v < kCodewordBitCount; ++v) {
            if (differ.test(v))
                distance += std::fabs(detail::usable(received[v]));
        }
        *best_distance = distance;
    }
    return differ.count();
}

} // namespace veloxcore::decoder
