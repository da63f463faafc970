#include "core/osd.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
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

// The largest order whose flips of `free_rows` rows, all orders up to it counted, stay
// within the budget.
int affordable_order(std::size_t free_rows, std::size_t budget)
{
    std::size_t total = 0, combinations = 1;
    for (std::size_t order = 1; order <= free_rows; ++order) {
        combinations = combinations * (free_rows - order + 1) / order;
        total += combinations;
        if (total > budget)
            return static_cast<int>(order) - 1;
    }
    return static_cast<int>(free_rows);
}

// The closest codeword whose message passes the CRC, among a search's candidates. A
// candidate's CRC syndrome follows from its rows' syndromes (see crc_syndrome), so only the
// few that pass are measured.
class CrcSearch
{
public:
    CrcSearch(const Reliabilities& received, const GeneratorRows& rows)
        : decisions_(hard_decisions(received))
    {
        for (std::size_t v = 0; v < kCodewordBitCount; ++v)
            magnitude_[v] = std::fabs(detail::usable(received[v]));
        for (std::size_t k = 0; k < kMessageBitCount; ++k)
            row_syndrome_[k] = linear_syndrome(rows[k]);
    }

    // Every flip of up to `order` of the rows from `first` on, each added to `base`.
    void flip_rows(const GeneratorRows& rows, std::size_t first, int order, const Bits174& base,
                   std::uint16_t syndrome)
    {
        for (std::size_t r = first; r < kMessageBitCount; ++r) {
            const Bits174 flipped = base ^ rows[r];
            const auto flipped_syndrome = static_cast<std::uint16_t>(syndrome ^ row_syndrome_[r]);
            consider(flipped, flipped_syndrome);
            if (order > 1)
                flip_rows(rows, r + 1, order - 1, flipped, flipped_syndrome);
        }
    }

    void consider(const Bits174& candidate, std::uint16_t syndrome)
    {
        if (syndrome != 0)
            return;
        float d = 0.0f;
        const Bits174 differ = candidate ^ decisions_;
        for (std::size_t w = 0; w < differ.words.size(); ++w) {
            for (std::uint64_t bits = differ.words[w]; bits != 0; bits &= bits - 1)
                d += magnitude_[64 * w + static_cast<std::size_t>(std::countr_zero(bits))];
        }
        if (d < best_distance_) {
            best_distance_ = d;
            best_ = candidate;
            found_ = true;
        }
    }

    // The CRC syndrome of a codeword's message half.
    static std::uint16_t syndrome(const Bits174& codeword)
    {
        return static_cast<std::uint16_t>(linear_syndrome(codeword) ^ zero_syndrome());
    }

    bool found() const { return found_; }
    const Bits174& best() const { return best_; }
    float best_distance() const { return best_distance_; }
    int best_disagreements() const { return (best_ ^ decisions_).count(); }

private:
    static std::uint16_t zero_syndrome() { return crc_syndrome(MessageBits{}); }

    // The syndrome's linear part: the XOR of its message bits' own parts.
    static std::uint16_t linear_syndrome(const Bits174& codeword)
    {
        static const std::array<std::uint16_t, kMessageBitCount> unit = [] {
            std::array<std::uint16_t, kMessageBitCount> parts{};
            for (std::size_t i = 0; i < kMessageBitCount; ++i) {
                MessageBits one{};
                one[i] = 1;
                parts[i] = static_cast<std::uint16_t>(crc_syndrome(one) ^ zero_syndrome());
            }
            return parts;
        }();
        std::uint16_t sum = 0;
        for (std::size_t i = 0; i < kMessageBitCount; ++i) {
            if (codeword.test(kParityBitCount + i))
                sum ^= unit[i];
        }
        return sum;
    }

    Bits174 decisions_;
    std::array<float, kCodewordBitCount> magnitude_;
    std::array<std::uint16_t, kMessageBitCount> row_syndrome_;
    Bits174 best_;
    float best_distance_ = std::numeric_limits<float>::infinity();
    bool found_ = false;
};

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

int ordered_statistics_decode_known(const Reliabilities& received, const KnownBits& known,
                                    std::size_t budget, MessageBits& message, Codeword& codeword,
                                    float* best_distance)
{
    // The known message positions first, then the others most reliable first.
    std::array<float, kCodewordBitCount> order_magnitude;
    Bits174 decisions = hard_decisions(received);
    std::size_t known_count = 0;
    for (std::size_t v = 0; v < kCodewordBitCount; ++v)
        order_magnitude[v] = std::fabs(detail::usable(received[v]));
    for (std::size_t i = 0; i < kMessageBitCount; ++i) {
        if (known[i] < 0)
            continue;
        const std::size_t v = kParityBitCount + i;
        order_magnitude[v] = std::numeric_limits<float>::infinity();
        if ((known[i] != 0) != decisions.test(v))
            decisions ^= Bits174::single(v);
        ++known_count;
    }
    std::array<std::uint8_t, kCodewordBitCount> order;
    std::iota(order.begin(), order.end(), std::uint8_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::uint8_t a, std::uint8_t b) {
        return order_magnitude[a] > order_magnitude[b];
    });

    // Message positions are independent, so the known ones fill the first rows.
    Basis b;
    if (!eliminate(order, b))
        return -1;
    const Bits174 c0 = reencode(b, decisions);
    CrcSearch search(received, b.rows);
    const std::uint16_t syndrome = CrcSearch::syndrome(c0);
    search.consider(c0, syndrome);
    const int flips = affordable_order(kMessageBitCount - known_count, budget);
    if (flips > 0)
        search.flip_rows(b.rows, known_count, flips, c0, syndrome);
    if (!search.found())
        return -1;
    const Bits174& best = search.best();
    for (std::size_t v = 0; v < kCodewordBitCount; ++v)
        codeword[v] = best.test(v) ? 1 : 0;
    std::copy(codeword.begin() + kParityBitCount, codeword.end(), message.begin());
    if (best_distance != nullptr)
        *best_distance = search.best_distance();
    return search.best_disagreements();
}

} // namespace veloxcore::decoder
