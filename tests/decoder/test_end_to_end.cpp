// Synthesised frames through the whole decoder: search, synchronisation,
// passes, subtraction and a-priori decoding.

#include "core/callsign_codes.h"
#include "core/data_frames.h"
#include "core/frame_layouts.h"
#include "decoder/legacy_decode.h"
#include "decoder/submode_decoder.h"
#include "dsp/fft.h"
#include "tests/support/velox_signal.h"
#include "tests/support/watterson_channel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <thread>

using namespace veloxcore;
using skyloom::test::FrameSignal;
using skyloom::test::SignalBlock;

namespace {

constexpr double kSigma = 300; // noise standard deviation in LSB

std::string data_frame(const std::string& text)
{
    int consumed = 0;
    return protocol::varicode::pack_data_message(text, &consumed);
}

std::string directed_frame(const std::string& line, const std::string& from)
{
    std::string to, command, number;
    bool compound = false;
    int consumed = 0;
    return protocol::varicode::pack_directed_message(line, from, &to, &compound, &command, &number,
                                                     &consumed);
}

int callsign_code(const std::string& callsign)
{
    bool portable = false;
    return int(protocol::varicode::pack_callsign(callsign, &portable));
}

DecodeState state_for(const SignalBlock& block, Submode submode)
{
    const SubmodeProfile& p = profile(submode);
    DecodeState state;
    state.samples = block.samples();
    state.utc = 123415;
    state.audio_offset_hz = 1500;
    state.submodes = Varicode::submodeBit(submode);
    state.start[Varicode::submodeIndex(submode)] = 0;
    state.count[Varicode::submodeIndex(submode)] = p.max_samples;
    return state;
}

std::vector<events::Decoded> decode_all(const DecodeState& state)
{
    std::vector<events::Decoded> decoded;
    legacy_decode(state, [&](const DecodeEvent& e) {
        if (auto* d = std::get_if<events::Decoded>(&e))
            decoded.push_back(*d);
    });
    return decoded;
}

const events::Decoded* find_text(const std::vector<events::Decoded>& decoded,
                                 const std::string& text)
{
    for (const auto& d : decoded)
        if (d.data == text)
            return &d;
    return nullptr;
}

struct EndToEndCase
{
    Submode submode;
    double snr_db;
    std::uint32_t seed;
    // Above a search bin of every submode, within reach of the fine sync's
    // 0.5 Hz steps. Turbo and Ultra symbols are too short to place a weak
    // signal to better than about a hertz, so they get a signal nearer the bin.
    double freq = 1251.3;
    bool deep = false;
};

void PrintTo(const EndToEndCase& c, std::ostream* os)
{
    *os << profile(c.submode).name << " at " << c.snr_db << " dB" << (c.deep ? ", deep" : "");
}

class EndToEnd : public ::testing::TestWithParam<EndToEndCase>
{
};

TEST_P(EndToEnd, DecodesTextFlagsFrequencyAndTime)
{
    const EndToEndCase& c = GetParam();
    const SubmodeProfile& p = profile(c.submode);
    const std::string text = data_frame("CQ TEST DE K1ABC");
    ASSERT_EQ(text.size(), 12u);
    const double freq = c.freq, dt = 0.37;

    SignalBlock block;
    block.add_frame({text, 3, c.submode, freq, skyloom::test::frame_start(c.submode, 0, dt),
                     skyloom::test::tone_amplitude(c.snr_db, kSigma)});
    block.add_noise(kSigma, c.seed);
    DecodeState state = state_for(block, c.submode);
    state.deep_decode = c.deep;
    const auto decoded = decode_all(state);

    const events::Decoded* frame = find_text(decoded, text);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->type, 3);
    EXPECT_EQ(frame->utc, 123415);
    EXPECT_EQ(frame->submode, c.submode);
    EXPECT_NEAR(frame->freq, freq, 1.0);
    EXPECT_NEAR(frame->dt, dt, p.symbol_seconds / 4);
    EXPECT_GT(frame->quality, 0.0f);
    EXPECT_LE(frame->quality, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(
    AllSubmodes, EndToEnd,
    ::testing::Values(EndToEndCase{Submode::Normal, 0, 11}, EndToEndCase{Submode::Normal, -18, 12},
                      EndToEndCase{Submode::Fast, 0, 13}, EndToEndCase{Submode::Fast, -14, 14},
                      EndToEndCase{Submode::Turbo, 0, 15, 1250.6},
                      EndToEndCase{Submode::Turbo, -12, 16, 1250.6},
                      EndToEndCase{Submode::Slow, 0, 17}, EndToEndCase{Submode::Slow, -18, 18},
                      EndToEndCase{Submode::Ultra, 0, 19, 1250.6},
                      EndToEndCase{Submode::Ultra, -7, 20, 1250.6},
                      EndToEndCase{Submode::Normal, -20, 21, 1251.3, true},
                      EndToEndCase{Submode::Slow, -20, 22, 1251.3, true},
                      EndToEndCase{Submode::Fast, -16, 23, 1251.3, true}),
    [](const auto& info) {
        return std::string(profile(info.param.submode).name) + "_" +
               (info.param.snr_db < 0 ? "minus" : "") +
               std::to_string(int(std::abs(info.param.snr_db))) + "dB" +
               (info.param.deep ? "_deep" : "");
    });

TEST(EndToEndSilence, AnAllZeroBlockDecodesNothing)
{
    DecodeState state;
    state.samples.assign(kBlockSamples, 0);
    state.submodes = 31;
    for (int i = 0; i < 5; ++i)
        state.count[i] = submode_profiles()[i].max_samples;
    EXPECT_EQ(legacy_decode(state, {}), 0u);
}

// A Normal frame through the "moderate" two-path channel at `snr_db`, in white
// noise: made at a large amplitude, faded, scaled, then rounded with the noise.
DecodeState faded_normal_state(const std::string& text, double snr_db, std::uint32_t seed)
{
    constexpr double kMade = 8000;
    const Submode submode = Submode::Normal;
    SignalBlock clean;
    clean.add_frame({text, 0, submode, 1251.3, skyloom::test::frame_start(submode, 0, 0.2), kMade});
    const std::vector<std::int16_t> made = clean.samples();
    const skyloom::test::WattersonChannel channel(skyloom::test::kModerateChannel, kBlockSamples,
                                                  skyloom::test::kSampleRate, seed);
    const std::vector<double> faded = channel.apply({made.begin(), made.end()});
    const double scale = skyloom::test::tone_amplitude(snr_db, kSigma) / kMade;
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, kSigma);
    SignalBlock empty;
    DecodeState state = state_for(empty, submode);
    state.samples.resize(faded.size());
    for (std::size_t i = 0; i < faded.size(); ++i)
        state.samples[i] = std::int16_t(
            std::clamp(std::lround(faded[i] * scale + noise(random)), -32768L, 32767L));
    return state;
}

// The moderate channel leaves this frame's Costas tones clear but scatters its
// data symbols; deep decoding keeps the codeword its fading metrics give,
// trusting a candidate of such a sync count without a margin over the
// runner-up.
TEST(EndToEndFading, DeepDecodingKeepsAWellSynchronisedFadedFrame)
{
    const std::string text = data_frame("FADED BUT HERE");
    DecodeState state = faded_normal_state(text, -19, 49);
    EXPECT_EQ(find_text(decode_all(state), text), nullptr);
    state.deep_decode = true;
    EXPECT_NE(find_text(decode_all(state), text), nullptr);
}

// The text and type of a frame.
struct WeakFrame
{
    std::string text;
    int type;
};

// A window holding the frame at 1234.5 Hz and 0.05 s in noise of the seed, so weak that
// neither search round of plain decoding finds a candidate near it (its Costas correlation
// stays below 1.2).
DecodeState window_below_plain_sync_limit(const WeakFrame& frame, Submode submode, double snr_db,
                                          std::uint32_t seed)
{
    const SubmodeProfile& p = profile(submode);
    SignalBlock block;
    block.add_frame({frame.text, frame.type, submode, 1234.5,
                     skyloom::test::frame_start(submode, 0, 0.05),
                     skyloom::test::tone_amplitude(snr_db, kSigma)});
    block.add_noise(kSigma, seed);
    DecodeState state = state_for(block, submode);

    auto decoder = std::make_unique<SubmodeDecoder>(submode);
    EXPECT_TRUE(decoder->load_window(state.samples, 0, p.max_samples));
    CandidateSearch search(p, submode_tables(submode));
    for (const SearchRound& round : {SearchRound{}, SearchRound{1.2f, 1.5f, true}})
        for (const Candidate& candidate :
             search.find(SubmodeDecoderTestAccess::samples(*decoder), 0, 5000, 1500, round))
            EXPECT_FALSE(std::abs(candidate.freq - 1234.5) < p.tone_hz &&
                         std::abs(candidate.dt - 0.05) < p.symbol_seconds);
    return state;
}

// Weak Fast, Turbo and Ultra frames whose Costas correlation stays below 1.2,
// where no round of plain decoding takes a candidate: deep decoding's last
// round searches these submodes from 1.0 and decodes them.
TEST(EndToEndDeep, LastRoundReachesFramesBelowThePlainSyncLimit)
{
    struct Case
    {
        Submode submode;
        double snr_db;
        std::uint32_t seed;
    };
    const std::string text = data_frame("WEAK BUT HERE");
    for (const Case& c : {Case{Submode::Fast, -20, 1}, Case{Submode::Turbo, -17, 2},
                          Case{Submode::Ultra, -15, 3}}) {
        SCOPED_TRACE(profile(c.submode).name);
        DecodeState state = window_below_plain_sync_limit({text, 0}, c.submode, c.snr_db, c.seed);
        EXPECT_EQ(find_text(decode_all(state), text), nullptr);
        state.deep_decode = true;
        EXPECT_NE(find_text(decode_all(state), text), nullptr);
    }
}

// A deeper fade: the moderate channel leaves this frame's right codeword
// within reach of the metrics that weigh every symbol by the signal around it,
// and of no others.
TEST(EndToEndFading, DeepDecodingWeighsSymbolsByTheirNeighbourhood)
{
    const std::string text = data_frame("FADED BUT HERE");
    DecodeState state = faded_normal_state(text, -20, 37);
    state.deep_decode = true;
    EXPECT_NE(find_text(decode_all(state), text), nullptr);
}

// A fade under which no pass before them finds this frame's codeword: once
// the channel of every symbol is estimated, amplitude and phase, from the
// tones its neighbours were likely sent on, ordered statistics finds it.
TEST(EndToEndFading, DeepDecodingEstimatesTheChannelFromItsBeliefs)
{
    const std::string text = data_frame("FADED BUT HERE");
    DecodeState state = faded_normal_state(text, -20, 4);
    state.deep_decode = true;
    EXPECT_NE(find_text(decode_all(state), text), nullptr);
}

// A weak frame 20 Hz above a strong one, at the same time, is hidden by it until
// the strong one is decoded and removed.
TEST(EndToEndSubtraction, UncoversAWeakFrameUnderAStrongOne)
{
    const Submode submode = Submode::Normal;
    const std::string strong = data_frame("STRONG SIGNAL HERE"), weak = data_frame("WEAK ONE");
    SignalBlock block;
    const double start = skyloom::test::frame_start(submode, 0, 0.2);
    block.add_frame({strong, 3, submode, 1500, start, skyloom::test::tone_amplitude(5, kSigma)});
    block.add_frame({weak, 3, submode, 1520, start, skyloom::test::tone_amplitude(-12, kSigma)});
    block.add_noise(kSigma, 21);
    const DecodeState state = state_for(block, submode);

    auto texts = [&](bool subtract) {
        auto decoder = std::make_unique<SubmodeDecoder>(submode);
        SubmodeDecoderTestAccess::set_subtraction(*decoder, subtract);
        std::vector<std::string> found;
        decoder->decode(state, 0, profile(submode).max_samples, [&](const DecodeEvent& e) {
            if (auto* d = std::get_if<events::Decoded>(&e))
                found.push_back(d->data);
        });
        return found;
    };
    EXPECT_EQ(texts(false), std::vector<std::string>{strong});
    EXPECT_EQ(texts(true), (std::vector<std::string>{strong, weak}));
}

// A directed frame to the own station below the level at which the plain
// passes decode it.
TEST(EndToEndApriori, DecodesAFrameToTheOwnCallsign)
{
    const Submode submode = Submode::Fast;
    const std::string frame = directed_frame("W9XYZ SNR?", "K1ABC");
    ASSERT_EQ(frame.size(), 12u);
    SignalBlock block;
    block.add_frame({frame, 3, submode, 1700, skyloom::test::frame_start(submode, 0, 0.1),
                     skyloom::test::tone_amplitude(-20, kSigma)});
    block.add_noise(kSigma, 31);
    DecodeState state = state_for(block, submode);

    EXPECT_EQ(find_text(decode_all(state), frame), nullptr);

    state.own_callsign = callsign_code("W9XYZ");
    state.heard_callsigns = {callsign_code("K1ABC")};
    const auto decoded = decode_all(state);
    const events::Decoded* found = find_text(decoded, frame);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->type, 3);
    EXPECT_NEAR(found->freq, 1700, 1.0);
}

// The Fast frame "W9XYZ SNR?" from K1ABC at 1374 Hz and `snr` dB, in noise, decoded deep
// with no callsign set.
DecodeState deep_state_for_weak_fast_frame(const std::string& frame, int snr)
{
    const Submode submode = Submode::Fast;
    SignalBlock block;
    block.add_frame({frame, 3, submode, 1374, skyloom::test::frame_start(submode, 0, 0.1),
                     skyloom::test::tone_amplitude(snr, kSigma)});
    block.add_noise(kSigma, 2);
    DecodeState state = state_for(block, submode);
    state.deep_decode = true;
    return state;
}

// Deep decoding takes the tones the own call fixes as pilots: a frame to the own call whose
// phase the Costas symbols alone do not give decodes once the own call is set.
TEST(EndToEndApriori, DeepDecodingTakesTheOwnCallsTonesAsPilots)
{
    const std::string frame = directed_frame("W9XYZ SNR?", "K1ABC");
    DecodeState state = deep_state_for_weak_fast_frame(frame, -22);
    EXPECT_TRUE(decode_all(state).empty());

    state.own_callsign = callsign_code("W9XYZ");
    const auto decoded = decode_all(state);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].data, frame);
}

// Deep decoding weighs every frame from a heard station to the own one: a frame too weak for
// the hypothesis that knows only the own call is found once its sender is heard.
TEST(EndToEndApriori, DeepDecodingFindsAWeakFrameFromAHeardStation)
{
    const std::string frame = directed_frame("W9XYZ SNR?", "K1ABC");
    DecodeState state = deep_state_for_weak_fast_frame(frame, -23);
    state.own_callsign = callsign_code("W9XYZ");
    EXPECT_TRUE(decode_all(state).empty());

    state.heard_callsigns = {callsign_code("N0AAA"), callsign_code("K1ABC")};
    const auto decoded = decode_all(state);
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(decoded[0].data, frame);
    EXPECT_NEAR(decoded[0].freq, 1374, 1.0);
}

// Weak Fast, Turbo and Ultra frames to the own call whose Costas correlation stays below 1.2,
// where only deep decoding's last round takes a candidate: the own call's hypothesis decodes
// them there, where the passes that know nothing of it find no codeword.
TEST(EndToEndApriori, LastRoundTriesTheOwnCallOnFramesBelowThePlainSyncLimit)
{
    struct Case
    {
        Submode submode;
        double snr_db;
        std::uint32_t seed;
    };
    const std::string frame = directed_frame("W9XYZ SNR?", "K1ABC");
    for (const Case& c : {Case{Submode::Fast, -20, 12}, Case{Submode::Turbo, -18, 14},
                          Case{Submode::Ultra, -16, 4}}) {
        SCOPED_TRACE(profile(c.submode).name);
        DecodeState state = window_below_plain_sync_limit({frame, 3}, c.submode, c.snr_db, c.seed);
        state.deep_decode = true;
        EXPECT_TRUE(decode_all(state).empty());
        state.own_callsign = callsign_code("W9XYZ");
        const auto decoded = decode_all(state);
        ASSERT_EQ(decoded.size(), 1u);
        EXPECT_EQ(decoded[0].data, frame);
    }
}

bool same_events(const std::vector<events::Decoded>& a, const std::vector<events::Decoded>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].data != b[i].data || a[i].type != b[i].type || a[i].snr != b[i].snr ||
            a[i].freq != b[i].freq || a[i].dt != b[i].dt || a[i].quality != b[i].quality)
            return false;
    }
    return true;
}

TEST(EndToEndThreads, ParallelDecodesMatchSequentialOnes)
{
    DecodeState states[2];
    const std::string texts[2] = {data_frame("FIRST BLOCK"), data_frame("SECOND BLOCK")};
    for (int i = 0; i < 2; ++i) {
        SignalBlock block;
        block.add_frame({texts[i], 3, Submode::Turbo, 900.0 + 400 * i,
                         skyloom::test::frame_start(Submode::Turbo, 0, 0.2),
                         skyloom::test::tone_amplitude(-5, kSigma)});
        block.add_frame({texts[1 - i], 1, Submode::Ultra, 2000,
                         skyloom::test::frame_start(Submode::Ultra, 0, 0.1),
                         skyloom::test::tone_amplitude(0, kSigma)});
        block.add_noise(kSigma, 40 + i);
        states[i] = state_for(block, Submode::Turbo);
        states[i].submodes |= Varicode::submodeBit(Submode::Ultra);
        states[i].count[Varicode::submodeIndex(Submode::Ultra)] =
            profile(Submode::Ultra).max_samples;
    }

    std::vector<events::Decoded> sequential[2], parallel[2];
    for (int i = 0; i < 2; ++i)
        sequential[i] = decode_all(states[i]);
    std::thread first([&] { parallel[0] = decode_all(states[0]); });
    std::thread second([&] { parallel[1] = decode_all(states[1]); });
    first.join();
    second.join();

    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(sequential[i].size(), 2u) << i;
        EXPECT_TRUE(same_events(sequential[i], parallel[i])) << i;
    }
}

} // namespace

namespace {

// Sync events of a decoded frame: the search window, the candidate, the decoded
// signal (with the start time inside the window), then the frame itself.
TEST(EndToEndEvents, ComeInOrderAroundADecodedFrame)
{
    const Submode submode = Submode::Ultra;
    const SubmodeProfile& p = profile(submode);
    const std::string text = data_frame("EVENTS");
    SignalBlock block;
    block.add_frame({text, 2, submode, 1250.6, skyloom::test::frame_start(submode, 0, 0.2),
                     skyloom::test::tone_amplitude(0, kSigma)});
    block.add_noise(kSigma, 50);
    DecodeState state = state_for(block, submode);
    state.sync_events = true;

    std::vector<DecodeEvent> seen;
    EXPECT_EQ(legacy_decode(state, [&](const DecodeEvent& e) { seen.push_back(e); }), 1u);
    ASSERT_GE(seen.size(), 6u);
    EXPECT_TRUE(std::holds_alternative<events::DecodeStarted>(seen.front()));
    EXPECT_TRUE(std::holds_alternative<events::SyncStart>(seen[1]));
    EXPECT_TRUE(std::holds_alternative<events::DecodeFinished>(seen.back()));
    EXPECT_EQ(std::get<events::DecodeFinished>(seen.back()).decoded, 1u);

    auto decoded = std::find_if(seen.begin(), seen.end(), [](const DecodeEvent& e) {
        return std::holds_alternative<events::Decoded>(e);
    });
    ASSERT_NE(decoded, seen.end());
    ASSERT_GE(decoded - seen.begin(), 4);
    const auto& frame = std::get<events::Decoded>(*decoded);
    const auto& signal = std::get<events::SyncState>(*(decoded - 1));
    const auto& candidate = std::get<events::SyncState>(*(decoded - 2));
    EXPECT_EQ(candidate.kind, events::SyncState::Candidate);
    EXPECT_GE(candidate.value.count, 7);
    EXPECT_EQ(signal.kind, events::SyncState::Decoded);
    EXPECT_EQ(signal.submode, p.submode);
    EXPECT_EQ(signal.freq, frame.freq);
    EXPECT_FLOAT_EQ(signal.dt - p.dt_offset_s, frame.dt);
    EXPECT_EQ(frame.data, text);
    EXPECT_EQ(frame.type, 2);
}

} // namespace

namespace {

// A frame reports its SNR in the 2500 Hz reference bandwidth: the calibration of
// every submode, pinned on one seeded reception at -10 dB.
TEST(EndToEndSnr, IsTheSnrInTheReferenceBandwidth)
{
    const std::string text = data_frame("SNR CHECK");
    for (Submode submode :
         {Submode::Normal, Submode::Fast, Submode::Turbo, Submode::Slow, Submode::Ultra}) {
        SCOPED_TRACE(profile(submode).name);
        SignalBlock block;
        block.add_frame({text, 3, submode, 1250.6, skyloom::test::frame_start(submode, 0, 0.1),
                         skyloom::test::tone_amplitude(-10, kSigma)});
        block.add_noise(kSigma, 90);
        const auto decoded = decode_all(state_for(block, submode));
        const events::Decoded* found = find_text(decoded, text);
        ASSERT_NE(found, nullptr);
        EXPECT_NEAR(found->snr, -10, 1);
    }
}

// Strong Ultra frames side by side fill the band over which the noise level is
// taken; each still reports its own SNR rather than one lowered by the others.
TEST(EndToEndSnr, FramesSideBySideKeepTheirSnr)
{
    const Submode submode = Submode::Ultra;
    SignalBlock block;
    std::vector<std::string> texts;
    for (int i = 0; i < 7; ++i) {
        texts.push_back(data_frame("SIDE " + std::to_string(i)));
        block.add_frame({texts.back(), 3, submode, 450 + 300.0 * i,
                         skyloom::test::frame_start(submode, 0, 0.02 * i),
                         skyloom::test::tone_amplitude(4, kSigma)});
    }
    block.add_noise(kSigma, 91);
    const auto decoded = decode_all(state_for(block, submode));
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        const events::Decoded* found = find_text(decoded, text);
        ASSERT_NE(found, nullptr);
        EXPECT_NEAR(found->snr, 4, 2);
    }
}

} // namespace

namespace {

// The same frame twice in one block: reported again only with a higher SNR,
// counted once either way.
TEST(EndToEndRepeats, SameFrameIsReportedAgainOnlyWhenStronger)
{
    const Submode submode = Submode::Fast;
    const std::string text = data_frame("TWICE");
    SignalBlock block;
    const double start = skyloom::test::frame_start(submode, 0, 0.2);
    block.add_frame({text, 3, submode, 1500, start, skyloom::test::tone_amplitude(-8, kSigma)});
    block.add_frame({text, 3, submode, 2500, start, skyloom::test::tone_amplitude(6, kSigma)});
    block.add_noise(kSigma, 60);
    DecodeState state = state_for(block, submode);

    auto reports = [&](int audio_offset_hz, std::size_t& count) {
        state.audio_offset_hz = audio_offset_hz;
        std::vector<events::Decoded> decoded;
        count = legacy_decode(state, [&](const DecodeEvent& e) {
            if (auto* d = std::get_if<events::Decoded>(&e))
                decoded.push_back(*d);
        });
        return decoded;
    };
    std::size_t count = 0;
    const auto weak_first = reports(1500, count);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(weak_first.size(), 2u);
    EXPECT_LT(weak_first[0].snr, weak_first[1].snr);
    EXPECT_NEAR(weak_first[1].freq, 2500, 1);

    const auto strong_first = reports(2500, count);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(strong_first.size(), 1u);
    EXPECT_NEAR(strong_first[0].freq, 2500, 1);
}

} // namespace

namespace {

// Every transform size is planned by the first decode of a thread; later
// decodes only execute plans.
TEST(EndToEndPlans, ASecondDecodePlansNothing)
{
    std::thread([] {
        const Submode submode = Submode::Ultra;
        SignalBlock block;
        block.add_frame({data_frame("PLANS"), 3, submode, 1250.6,
                         skyloom::test::frame_start(submode, 0, 0.2),
                         skyloom::test::tone_amplitude(0, kSigma)});
        block.add_noise(kSigma, 70);
        const DecodeState state = state_for(block, submode);
        ASSERT_EQ(legacy_decode(state, {}), 1u);
        const int plans = fft::cached_plan_count();
        ASSERT_EQ(legacy_decode(state, {}), 1u);
        EXPECT_EQ(fft::cached_plan_count(), plans);
    }).join();
}

} // namespace
