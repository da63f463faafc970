/*
 * Exercises the LDPC code and its belief-propagation decoder. The tests check the tables (each
 * generator row yields a codeword passing every parity check, the check lists and per-position
 * lists agree, and the packed generator bits match parity_bit), then belief_propagation's
 * contract: it returns -1 on failure or the number of reliability signs it corrected, writes the
 * message only on success but the codeword decisions whenever it runs, lets tone metrics steer
 * iterations after the first, and its early-stop modes only shorten failing calls. The
 * channel_signal helpers frame, encode and transmit the test messages.
 */
#include "core/ldpc.h"

#include "channel_signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <stdexcept>

using namespace veloxcore::decoder;
using channel_signal::clean_reliabilities;
using channel_signal::encode;
using channel_signal::frame_message;
using channel_signal::satisfies_all_checks;

namespace {

// Counts positions whose reliability sign contradicts the codeword bit, taking positive as 1 and
// negative as 0; a zero or NaN reliability never counts, since both comparisons are false.
int disagreements(const Reliabilities& reliabilities, const Codeword& codeword)
{
    int count = 0;
    for (std::size_t v = 0; v < kCodewordBitCount; ++v)
        count += (codeword[v] != 0 ? reliabilities[v] < 0 : reliabilities[v] > 0);
    return count;
}

} // namespace

TEST(LdpcCode, EveryGeneratorRowSatisfiesEveryCheck)
{
    // Each unit message is encoded on its own, so each generator row is checked by itself.
    for (std::size_t i = 0; i < kMessageBitCount; ++i) {
        MessageBits unit{};
        unit[i] = 1;
        EXPECT_TRUE(satisfies_all_checks(encode(unit))) << "unit message " << i;
    }
    EXPECT_TRUE(satisfies_all_checks(encode(frame_message("000000000000", 0))));
}

TEST(LdpcCode, CheckTableShape)
{
    std::array<int, kCodewordBitCount> memberships{};
    int six = 0;
    std::set<std::size_t> seven, five;
    // Each check stores its member count in entry 0, then that many positions in ascending order,
    // then zero padding.
    for (std::size_t h = 0; h < kCheckCount; ++h) {
        const ParityCheck& check = kParityChecks[h];
        if (check[0] == 7) {
            seven.insert(h);
        } else if (check[0] == 5) {
            five.insert(h);
        } else {
            EXPECT_EQ(check[0], 6) << "check " << h;
            ++six;
        }
        for (int i = 1; i <= check[0]; ++i) {
            ++memberships[static_cast<std::size_t>(check[i])];
            if (i > 1) {
                EXPECT_LT(check[i - 1], check[i]) << "check " << h;
            }
        }
        for (std::size_t i = static_cast<std::size_t>(check[0]) + 1; i < check.size(); ++i)
            EXPECT_EQ(check[i], 0) << "check " << h;
    }
    // 79 checks of six, four of seven and four of five give 87 checks and 474 + 28 + 20 = 522
    // memberships, which is 174 positions times the three each must have.
    EXPECT_EQ(six, 79);
    EXPECT_EQ(seven, (std::set<std::size_t>{39, 45, 55, 60}));
    EXPECT_EQ(five, (std::set<std::size_t>{62, 69, 80, 84}));
    for (int count : memberships)
        EXPECT_EQ(count, 3);

    EXPECT_EQ(kPositionChecks[0], (PositionChecks{0, 24, 68}));
    EXPECT_EQ(kPositionChecks[173], (PositionChecks{45, 57, 68}));
    // Each position's list of three checks must agree with the check table: every check it lists
    // contains that position.
    for (std::size_t v = 0; v < kCodewordBitCount; ++v) {
        for (std::int32_t h : kPositionChecks[v]) {
            const ParityCheck& check = kParityChecks[static_cast<std::size_t>(h)];
            EXPECT_NE(std::find(check.begin() + 1, check.begin() + 1 + check[0],
                                static_cast<std::int32_t>(v)),
                      check.begin() + 1 + check[0])
                << "position " << v << " check " << h;
        }
    }
}

TEST(LdpcCode, GeneratorBitString)
{
    // Row 0 begins 0x23 = 0010 0011.
    const bool row0[] = {false, false, true, false, false, false, true, true};
    for (std::size_t k = 0; k < 8; ++k)
        EXPECT_EQ(parity_bit(0, k), row0[k]) << k;
    // Row 86 ends ...A2: columns 79..86 are 1010 001 (the last hex bit is padding).
    const bool row86_tail[] = {true, false, true, false, false, false, true};
    for (std::size_t k = 0; k < 7; ++k)
        EXPECT_EQ(parity_bit(86, 80 + k), row86_tail[k]) << 80 + k;

    for (const std::string_view row : kGeneratorRows) {
        ASSERT_EQ(row.size(), 22u);
        EXPECT_EQ(row.find_first_not_of("0123456789ABCDEF"), std::string_view::npos) << row;
        // Each row is 22 hex digits, 88 bits, for 87 columns, so the lowest bit of the last digit
        // is unused and must be 0.
        EXPECT_EQ(detail::hex_digit(row.back()) & 1u, 0u) << row << " ends in a padding bit";
    }
    EXPECT_EQ(kGeneratorBits.size(), 119u);
    // 87 rows of 87 bits are 7569 bits, which fill 118 64-bit words and 17 bits of a 119th; every
    // bit of the last word above those 17 must be 0.
    EXPECT_EQ(kGeneratorBits.back() >> (87 * 87 % 64), 0u);
    // Rows and columns both run from 0 to 86.
    EXPECT_THROW(parity_bit(87, 0), std::out_of_range);
    EXPECT_THROW(parity_bit(0, 87), std::out_of_range);
}

class BeliefPropagation : public ::testing::Test
{
protected:
    // Each test starts from the same framed message and its codeword; message and codeword are
    // zeroed output buffers for the decoder to write.
    const MessageBits sent_message = frame_message("0123456789AB", 3);
    const Codeword sent = encode(sent_message);
    MessageBits message{};
    Codeword codeword{};
};

TEST_F(BeliefPropagation, NegativeLimitWritesNothing)
{
    // The outputs are filled with 9, a value no bit can take, to show whether the call writes
    // them.
    message.fill(9);
    codeword.fill(9);
    EXPECT_EQ(belief_propagation(clean_reliabilities(sent, 4), message, codeword, -1,
                                 EarlyStop::Stalled, nullptr),
              -1);
    EXPECT_TRUE(std::all_of(message.begin(), message.end(), [](auto b) { return b == 9; }));
    EXPECT_TRUE(std::all_of(codeword.begin(), codeword.end(), [](auto b) { return b == 9; }));
}

TEST_F(BeliefPropagation, CleanCodewordDecodesInTheFirstIteration)
{
    // Limit 0 still makes the iteration-0 hard decision; with every sign right it succeeds and
    // reports 0 corrected bits.
    EXPECT_EQ(belief_propagation(clean_reliabilities(sent, 4), message, codeword, 0,
                                 EarlyStop::Stalled, nullptr),
              0);
    EXPECT_EQ(codeword, sent);
    EXPECT_EQ(message, sent_message);

    Reliabilities one_wrong = clean_reliabilities(sent, 4);
    one_wrong[100] = -one_wrong[100];
    message.fill(9);
    EXPECT_EQ(belief_propagation(one_wrong, message, codeword, 0, EarlyStop::Stalled, nullptr), -1);
    EXPECT_EQ(message[0], 9) << "the message is written only on success";
    // Sixty iterations fix the flipped bit, and the return counts it as one correction.
    EXPECT_EQ(belief_propagation(one_wrong, message, codeword, 60, EarlyStop::Stalled, nullptr), 1);
    EXPECT_EQ(codeword, sent);
}

TEST_F(BeliefPropagation, AllZeroInputIsTheZeroCodeword)
{
    message.fill(1);
    // With all-zero reliabilities the zero codeword passes every check at once, and both outputs
    // are overwritten with zeros, the message included.
    EXPECT_EQ(
        belief_propagation(Reliabilities{}, message, codeword, 60, EarlyStop::Stalled, nullptr), 0);
    EXPECT_EQ(message, MessageBits{});
    EXPECT_EQ(codeword, Codeword{});
}

TEST_F(BeliefPropagation, CorrectsWeakWrongSignsAndCountsThem)
{
    Reliabilities received = clean_reliabilities(sent, 4);
    // Three positions get magnitude 0.5 with the wrong sign against 4 elsewhere; the return equals
    // those three flipped signs.
    for (std::size_t v : {5u, 90u, 170u})
        received[v] = sent[v] != 0 ? -0.5f : 0.5f;
    EXPECT_EQ(belief_propagation(received, message, codeword, 60, EarlyStop::Stalled, nullptr), 3);
    EXPECT_EQ(codeword, sent);
    EXPECT_EQ(message, sent_message);
}

// A reliability that is not a number carries no information: it must not spread through
// the check messages and end in a decode of the all-zero codeword.
TEST_F(BeliefPropagation, NotANumberCountsAsNoInformation)
{
    Reliabilities received = clean_reliabilities(sent, 4);
    // This is the first position whose sent bit is 1; decoding must still restore that 1 and count
    // no correction there.
    const auto one =
        static_cast<std::size_t>(std::find(sent.begin(), sent.end(), 1) - sent.begin());
    received[one] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(belief_propagation(received, message, codeword, 60, EarlyStop::Stalled, nullptr), 0);
    EXPECT_EQ(codeword, sent);
}

TEST_F(BeliefPropagation, ToneMetricsTakeOverFromTheSecondIteration)
{
    ToneMetrics metrics{};
    // Each data symbol carries three codeword bits as one tone 4·b0 + 2·b1 + b2 out of 8, so bits
    // 1,0,1 give tone 5; the sent tone gets metric 3 and the other seven stay 0.
    for (std::size_t s = 0; s < kDataSymbolCount; ++s) {
        const int tone = 4 * sent[3 * s] + 2 * sent[3 * s + 1] + sent[3 * s + 2];
        metrics[8 * s + static_cast<std::size_t>(tone)] = 3.0f;
    }
    channel_signal::NoisyChannel channel(7, 1.0f);
    // The noise is made from the zero codeword, so the reliabilities alone point away from sent
    // and only the metrics lead to it; that is why limit 0 fails, and the count is still taken
    // against the noise.
    const Reliabilities noise = channel.transmit(Codeword{});
    EXPECT_EQ(belief_propagation(noise, message, codeword, 0, EarlyStop::Stalled, &metrics), -1);
    EXPECT_EQ(belief_propagation(noise, message, codeword, 60, EarlyStop::Stalled, &metrics),
              disagreements(noise, sent));
    EXPECT_EQ(codeword, sent);

    // A symbol whose metrics say nothing usable (all minus infinity) must not poison the
    // others through the check messages.
    ToneMetrics blank_symbol = metrics;
    std::fill_n(blank_symbol.begin() + 8 * 40, 8, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(belief_propagation(noise, message, codeword, 60, EarlyStop::Stalled, &blank_symbol),
              disagreements(noise, sent));
    EXPECT_EQ(codeword, sent);

    // Iteration 0 still decides on the caller's reliabilities.
    const Codeword other = encode(frame_message("++++++++++++", 0));
    EXPECT_EQ(belief_propagation(clean_reliabilities(other, 4), message, codeword, 0,
                                 EarlyStop::Stalled, &metrics),
              0);
    EXPECT_EQ(codeword, other);
}

// With early stop off a call runs to its limit, so the decisions it leaves after limit L are
// those of iteration L; an early-stopped call must leave those of an iteration from 10 on.
TEST_F(BeliefPropagation, EarlyStopGivesUpOnHopelessInputNotBeforeIterationTen)
{
    // These reliabilities are pure noise, so no decode is expected within 60 iterations.
    channel_signal::NoisyChannel channel(11, 1.0f);
    const Reliabilities noise = channel.transmit(Codeword{});
    Codeword stopped;
    ASSERT_EQ(belief_propagation(noise, message, stopped, 60, EarlyStop::Stalled, nullptr), -1);

    bool matched = false;
    // Replays with early stop off at each limit from 10 up; one of them must leave the same
    // decisions as the stopped call.
    for (int limit = 10; limit <= 60 && !matched; ++limit) {
        ASSERT_EQ(belief_propagation(noise, message, codeword, limit, EarlyStop::Never, nullptr),
                  -1);
        matched = codeword == stopped;
    }
    EXPECT_TRUE(matched);
}

// A frame too noisy to decode holds message passing on fewer than 16 failing checks, so the
// stalled stop lets it run to the limit; the trapped stop gives up once the count has not
// reached a new low for 16 iterations and leaves the decisions of an earlier iteration.
TEST_F(BeliefPropagation, TrappedStopGivesUpWhereTheStalledStopRunsToTheLimit)
{
    // This seed and noise level give a frame that fails to decode; at_limit holds the decisions
    // after all 60 iterations.
    channel_signal::NoisyChannel channel(3, 0.9f);
    const Reliabilities received = channel.transmit(encode(channel.random_frame()));
    Codeword stalled, trapped, at_limit;
    ASSERT_EQ(belief_propagation(received, message, at_limit, 60, EarlyStop::Never, nullptr), -1);
    ASSERT_EQ(belief_propagation(received, message, stalled, 60, EarlyStop::Stalled, nullptr), -1);
    ASSERT_EQ(
        belief_propagation(received, message, trapped, 60, EarlyStop::StalledOrTrapped, nullptr),
        -1);
    EXPECT_EQ(stalled, at_limit);
    EXPECT_NE(trapped, at_limit);

    bool matched = false;
    // The trapped decisions must equal those of some run stopped at a limit from 16 to 59.
    for (int limit = 16; limit < 60 && !matched; ++limit) {
        ASSERT_EQ(belief_propagation(received, message, codeword, limit, EarlyStop::Never, nullptr),
                  -1);
        matched = codeword == trapped;
    }
    EXPECT_TRUE(matched);
}

TEST(BeliefPropagationChannel, CorrectsNoisyFrames)
{
    // Fixed seed and noise level 0.75; at least 180 of the 200 frames must decode.
    channel_signal::NoisyChannel channel(2024, 0.75f);
    int decoded = 0;
    constexpr int kFrames = 200;
    for (int n = 0; n < kFrames; ++n) {
        const MessageBits sent_message = channel.random_frame();
        const Codeword sent = encode(sent_message);
        const Reliabilities received = channel.transmit(sent);
        MessageBits message{};
        Codeword codeword{};
        const int errors =
            belief_propagation(received, message, codeword, 60, EarlyStop::Stalled, nullptr);
        if (errors < 0)
            continue;
        ++decoded;
        EXPECT_EQ(codeword, sent) << "frame " << n;
        EXPECT_EQ(message, sent_message) << "frame " << n;
        // A successful return counts the received signs that disagree with the sent codeword.
        EXPECT_EQ(errors, disagreements(received, sent)) << "frame " << n;

        // Early stop only ends calls; it never changes what a call finds.
        Codeword without_early_stop;
        EXPECT_EQ(belief_propagation(received, message, without_early_stop, 60, EarlyStop::Never,
                                     nullptr),
                  errors);
        EXPECT_EQ(without_early_stop, codeword);
    }
    EXPECT_GE(decoded, kFrames * 9 / 10);
}
