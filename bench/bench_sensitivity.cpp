// Sensitivity and SNR accuracy of the decoder on synthesised signals in white
// noise (2500 Hz reference bandwidth), plain or through a two-path fading
// channel. Prints the decode rate per SNR step with the 50% and 90% points of
// each submode, channel and decoding set-up; the reported minus the injected
// SNR of every submode; the false decodes of deep decoding with a-priori
// hypotheses in noise-only windows; and the decode time of a busy Normal
// window, deep against plain. Every trial is seeded, so runs repeat.
//
//   bench_sensitivity [--trials N] [--threads N] [--submodes LIST] [--channels LIST]
//                     [--setups LIST] [--windows N] [--snrs LIST]
//                     [sensitivity] [snr] [false] [speed]

#include "core/callsign_codes.h"
#include "core/data_frames.h"
#include "core/frame_layouts.h"
#include "decoder/legacy_decode.h"
#include "tests/support/velox_signal.h"
#include "tests/support/watterson_channel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace veloxcore;
using skyloom::test::FadingProfile;
using skyloom::test::FrameSignal;
using skyloom::test::SignalBlock;

namespace {

// Noise standard deviation in sample units; every tone amplitude is derived against it, and the
// faded blocks add noise of the same sigma, so the SNR steps mean the same thing on every channel.
constexpr double kSigma = 300;
// Destination of all directed test frames; the a-priori set-ups also pack it into the decoder
// state and false_decodes does the same.
constexpr char kOwnCall[] = "K1OWN";

// How a trial's frame is made and decoded.
enum class Setup {
    Plain,
    // Deep is Plain's frames with deep decoding switched on; the predicates below decompose each
    // value into directed, deep and a-priori flags.
    Deep,
    DirectedPlain,
    DirectedDeep,
    DirectedApriori,
    DirectedAprioriDeep,
    DirectedHeardDeep
};

struct SetupInfo
{
    Setup setup;
    const char* key; // for --setups
    const char* name;
    // Starting SNR of the scan relative to the submode's target: apdeep (2) on Normal (-20) starts
    // at -22 dB, while plain (-1) starts at -19 dB.
    double first_below; // dB below the target where the scan starts
};

// Row order here is the default print order, and `key` is the only name --setups matches against.
constexpr SetupInfo kSetups[] = {
    {Setup::Plain, "plain", "plain", -1},
    {Setup::Deep, "deep", "deep", 0},
    {Setup::DirectedPlain, "directed", "to own call, no a-priori", -1},
    {Setup::DirectedDeep, "dirdeep", "to own call, no a-priori, deep", 0},
    {Setup::DirectedApriori, "apriori", "to own call, a-priori", 1},
    {Setup::DirectedAprioriDeep, "apdeep", "to own call, a-priori, deep", 2},
    {Setup::DirectedHeardDeep, "apheard", "to own call, sender heard, deep", 2},
};

// With deep() and apriori() below, these predicates decide how run_trial builds and decodes a
// frame; a new Setup value must be added to each predicate that applies, or it is treated as plain
// in that respect.
bool directed(Setup setup)
{
    return setup == Setup::DirectedPlain || setup == Setup::DirectedDeep ||
           setup == Setup::DirectedApriori || setup == Setup::DirectedAprioriDeep ||
           setup == Setup::DirectedHeardDeep;
}

bool deep(Setup setup)
{
    return setup == Setup::Deep || setup == Setup::DirectedDeep ||
           setup == Setup::DirectedAprioriDeep || setup == Setup::DirectedHeardDeep;
}

bool apriori(Setup setup)
{
    return setup == Setup::DirectedApriori || setup == Setup::DirectedAprioriDeep ||
           setup == Setup::DirectedHeardDeep;
}

// White noise alone, or a fading channel before it.
struct ChannelInfo
{
    const char* name;
    const FadingProfile* fading;
};

// The index of an entry goes into the trial seed, so reordering this array changes the receptions
// of every channel after the moved entry.
const ChannelInfo kChannels[] = {
    {"white", nullptr},
    {"good", &skyloom::test::kGoodChannel},
    {"moderate", &skyloom::test::kModerateChannel},
    {"poor", &skyloom::test::kPoorChannel},
};

// 50% points the decoder is to reach without a-priori and deep decoding.
double target_db(Submode submode)
{
    switch (submode) {
    case Submode::Normal:
        return -20;
    case Submode::Fast:
        return -18;
    case Submode::Turbo:
        return -15;
    case Submode::Slow:
        return -23;
    case Submode::Ultra:
        return -13;
    }
    // Reached only for a value outside the enumerators.
    return 0;
}

// One or two letters, a digit, then one to three letters, e.g. "K7Q" or "AB3XYZ"; `length` is
// drawn twice, so the second prefix letter appears whenever its first draw is 2 or 3.
std::string random_callsign(std::mt19937& random)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::uniform_int_distribution<int> letter(0, 25), digit(0, 9), length(1, 3);
    std::string call;
    call += letters[letter(random)];
    if (length(random) > 1)
        call += letters[letter(random)];
    call += char('0' + digit(random));
    for (int n = length(random); n > 0; --n)
        call += letters[letter(random)];
    return call;
}

// A single-frame directed message (first and last frame) from a random station,
// whose call is left in `from` when given.
FrameSignal directed_frame(std::mt19937& random, const std::string& to, std::string* from = nullptr)
{
    // Seven commands, matching the 0..6 range of the draw below.
    static const char* commands[] = {"SNR?",     "ACK",  "INFO?",  "GRID?",
                                     "HEARING?", "QSL?", "SNR -12"};
    // Redraws the command and sender until the packed text is exactly 12 characters, which this
    // function takes as one frame; the loop does not end while no draw packs to that length.
    for (;;) {
        const std::string line =
            to + " " + commands[std::uniform_int_distribution<int>(0, 6)(random)];
        std::string to_out, command, number;
        bool compound = false;
        int consumed = 0;
        const std::string sender = random_callsign(random);
        const std::string text = protocol::varicode::pack_directed_message(
            line, sender, &to_out, &compound, &command, &number, &consumed);
        if (text.size() == 12) {
            // `from` is written only on success, so it always names the sender of the returned
            // frame.
            if (from)
                *from = sender;
            // Directed frames carry type 3 and data frames type 0; run_trial counts a decode as
            // correct only when both text and type match.
            return {text, 3};
        }
    }
}

FrameSignal data_frame(std::mt19937& random)
{
    static const char* words[] = {"HELLO", "NAME", "IS",   "RIG",  "ANT", "DIPOLE", "WX",  "SUNNY",
                                  "TEMP",  "QTH",  "NEAR", "CITY", "73",  "TNX",    "QSO", "GOOD"};
    std::string line;
    // Four words, each followed by a space, e.g. "HELLO RIG 73 GOOD ".
    for (int n = 0; n < 4; ++n)
        line += std::string(words[std::uniform_int_distribution<int>(0, 15)(random)]) + " ";
    int consumed = 0;
    return {protocol::varicode::pack_data_message(line, &consumed), 0};
}

// The frame through a fading channel, at a mean amplitude of `amplitude`, in
// white noise: the frame is made at a large amplitude, so that rounding to 16
// bits is negligible, and scaled after the channel.
std::vector<std::int16_t> faded_block(FrameSignal frame, double amplitude,
                                      const FadingProfile& fading, std::uint32_t seed)
{
    // The frame is synthesised at 8000 and scaled by amplitude / 8000 after the channel; with
    // amplitude 80 the factor is 0.01, so a faded sample of 6000 becomes 60 before noise is added.
    constexpr double kMade = 8000;
    frame.amplitude = kMade;
    SignalBlock clean;
    clean.add_frame(frame);
    const std::vector<std::int16_t> made = clean.samples();
    const skyloom::test::WattersonChannel channel(fading, kBlockSamples, skyloom::test::kSampleRate,
                                                  seed);
    std::vector<double> faded = channel.apply({made.begin(), made.end()});
    // XORing a fixed constant into the seed gives the noise generator a seed different from the
    // channel's, so the two do not draw the same sequence.
    std::mt19937 random(seed ^ 0x5bd1e995u);
    std::normal_distribution<double> noise(0.0, kSigma);
    std::vector<std::int16_t> out(faded.size());
    for (std::size_t i = 0; i < faded.size(); ++i)
        out[i] = std::int16_t(
            std::clamp(std::lround(faded[i] * amplitude / kMade + noise(random)), -32768L, 32767L));
    return out;
}

// Everything random in one trial derives from `seed`, so a trial rerun with the same fields gives
// the same reception and decode.
struct Trial
{
    Submode submode;
    Setup setup;
    double snr_db;
    std::uint32_t seed;
    // Null means white noise only; `crowded` takes effect only on this white-noise path.
    const FadingProfile* fading = nullptr;
    // Six more frames of the same submode and SNR share the band, 300 Hz apart.
    bool crowded = false;
};

struct Outcome
{
    bool decoded = false;
    int false_decodes = 0;
    // Meaningful only when `decoded` is true; callers skip it otherwise.
    int reported_snr = 0;
};

Outcome run_trial(const Trial& trial)
{
    std::mt19937 random(trial.seed);
    const SubmodeProfile& p = profile(trial.submode);
    const bool to_own_call = directed(trial.setup);
    FrameSignal frame;
    std::string sender;
    // Directed set-ups always address the own call; the others send a directed frame to a random
    // station half the time and a data frame otherwise. Because || short-circuits, directed
    // set-ups never draw the coin, so their draw sequence differs from the plain ones', and seeds
    // are shared only within each group.
    if (to_own_call || std::bernoulli_distribution(0.5)(random))
        frame = to_own_call ? directed_frame(random, kOwnCall, &sender)
                            : directed_frame(random, random_callsign(random));
    else
        frame = data_frame(random);
    frame.submode = trial.submode;
    // This draw happens in every trial, even when crowding replaces the frequency, so lone and
    // crowded trials consume the same draws up to the slot.
    frame.freq_hz = std::uniform_real_distribution<double>(500, 2500)(random);
    // The slot picks one of seven positions 300 Hz apart: slot 3 puts the wanted frame at 1350 Hz
    // ± 20 Hz.
    const int slot = trial.crowded ? std::uniform_int_distribution<int>(0, 6)(random) : 0;
    if (trial.crowded)
        frame.freq_hz = 450 + 300 * slot + std::uniform_real_distribution<double>(-20, 20)(random);
    // Ultra's window ends about 0.12 s after a frame sent on time.
    const double dt_range = trial.submode == Submode::Ultra ? 0.1 : 0.5;
    const double dt = std::uniform_real_distribution<double>(-dt_range, dt_range)(random);
    frame.start_s = skyloom::test::frame_start(trial.submode, 0, dt);
    const double amplitude = skyloom::test::tone_amplitude(trial.snr_db, kSigma);

    DecodeState state;
    if (!trial.fading) {
        frame.amplitude = amplitude;
        SignalBlock block;
        block.add_frame(frame);
        // Fills the other six slots at offsets of 300 × (other − slot) from the wanted frame: with
        // slot 2 the neighbours sit at −600, −300, +300, +600, +900 and +1200 Hz, each with its
        // own data text and start offset.
        for (int other = 0; trial.crowded && other < 7; ++other) {
            if (other == slot)
                continue;
            FrameSignal neighbour = data_frame(random);
            neighbour.submode = trial.submode;
            neighbour.freq_hz = frame.freq_hz + 300 * (other - slot);
            neighbour.start_s = skyloom::test::frame_start(
                trial.submode, 0,
                std::uniform_real_distribution<double>(-dt_range, dt_range)(random));
            // Neighbours get the wanted frame's amplitude, so all seven frames are at the trial's
            // SNR.
            neighbour.amplitude = amplitude;
            block.add_frame(neighbour);
        }
        // The noise seed is drawn after all frame draws, so adding or removing neighbours changes
        // the noise as well.
        block.add_noise(kSigma, random());
        state.samples = block.samples();
    } else {
        // The fading path adds one frame only; the channel seed comes from the trial's generator.
        state.samples = faded_block(frame, amplitude, *trial.fading, random());
    }
    state.audio_offset_hz = 1500;
    // Only the trial's submode is decoded; its sample count is set while the window start keeps
    // its default.
    state.submodes = Varicode::submodeBit(p.submode);
    state.count[Varicode::submodeIndex(p.submode)] = p.max_samples;
    state.deep_decode = deep(trial.setup);
    bool portable = false;
    // Only the a-priori set-ups give the decoder the own call; DirectedPlain and DirectedDeep
    // address it without the decoder knowing it.
    if (apriori(trial.setup))
        state.own_callsign = int(protocol::varicode::pack_callsign(kOwnCall, &portable));
    if (trial.setup == Setup::DirectedHeardDeep) {
        // The sender among 16 heard stations, drawn apart so that the
        // reception stays that of the other directed set-ups.
        std::mt19937 heard_random(trial.seed ^ 0x2545f491u);
        // Position 0..15 of the true sender in the heard list.
        const int place = std::uniform_int_distribution<int>(0, 15)(heard_random);
        // The other fifteen calls come from heard_random too, leaving the trial's main generator
        // untouched.
        for (int h = 0; h < 16; ++h)
            state.heard_callsigns.push_back(int(protocol::varicode::pack_callsign(
                h == place ? sender : random_callsign(heard_random), &portable)));
    }

    Outcome outcome;
    // Only Decoded events count: a match in both text and type marks the trial decoded and records
    // its SNR, and any other decoded frame counts as false.
    legacy_decode(state, [&](const DecodeEvent& event) {
        const auto* d = std::get_if<events::Decoded>(&event);
        if (!d)
            return;
        if (d->data == frame.text && d->type == frame.type) {
            outcome.decoded = true;
            outcome.reported_snr = d->snr;
        } else {
            ++outcome.false_decodes;
        }
    });
    return outcome;
}

// Threads claim trial indices from the atomic counter, so each index is run once and written by
// one thread; outcomes keep trial order whatever the thread count.
std::vector<Outcome> run_all(const std::vector<Trial>& trials, int threads)
{
    std::vector<Outcome> outcomes(trials.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            // `i` is assigned by the claim in the condition before it is used.
            for (std::size_t i; (i = next++) < trials.size();)
                outcomes[i] = run_trial(trials[i]);
        });
    }
    for (std::thread& w : workers)
        w.join();
    return outcomes;
}

// Mixes submode, set-up group, SNR, trial number and channel index through seed_seq into one
// 32-bit seed.
std::uint32_t trial_seed(Submode submode, Setup setup, int snr_db, int trial, int channel = 0)
{
    // Plain and deep share their frames and noise, and so do the directed
    // set-ups, so that each is compared on the very same receptions.
    const int setup_group = directed(setup) ? int(Setup::DirectedPlain) : int(Setup::Plain);
    // snr_accuracy passes 1000 + SNR here, which gives seeds that differ from the sensitivity
    // scan's at the same SNR.
    std::seed_seq seq{Varicode::submodeIndex(submode), setup_group, snr_db, trial, channel};
    std::uint32_t seed;
    seq.generate(&seed, &seed + 1);
    return seed;
}

// Highest SNR at which the rate rises through `level`, interpolated between steps.
std::string crossing(const std::vector<double>& snr, const std::vector<double>& rate, double level)
{
    char text[32];
    // The rate already meets the level at the lowest step, so only an upper bound can be given.
    if (rate.front() >= level) {
        std::snprintf(text, sizeof text, "<= %.0f", snr.front());
        return text;
    }
    // Scans from the highest step down, so the last upward crossing is reported. Rates 0.3 at −21
    // and 0.7 at −20 with level 0.5 give −21 + 0.2 / 0.4 = −20.5; the fraction is added in dB
    // directly, matching the scan's 1-dB steps.
    for (std::size_t i = rate.size() - 1; i > 0; --i) {
        if (rate[i] >= level && rate[i - 1] < level) {
            const double x = snr[i - 1] + (level - rate[i - 1]) / (rate[i] - rate[i - 1]);
            std::snprintf(text, sizeof text, "%.1f", x);
            return text;
        }
    }
    // The rate never reached the level within the measured steps.
    std::snprintf(text, sizeof text, "> %.0f", snr.back());
    return text;
}

struct Selection
{
    std::vector<Submode> submodes;
    std::vector<const ChannelInfo*> channels;
    std::vector<const SetupInfo*> setups;
    int trials = 100;
    int threads = 3;
    // Noise-only windows per submode for the false-decode count.
    int windows = 2000;
    // When set, the SNR steps of the sensitivity scan, in place of its search.
    std::vector<double> snrs;
};

void sensitivity(const Selection& selection)
{
    const int trials = selection.trials;
    std::printf("Sensitivity: %d trials per step, decode rate in %%\n", trials);
    std::vector<std::string> summary;
    for (Submode submode : selection.submodes) {
        const double target = target_db(submode);
        for (const ChannelInfo* channel : selection.channels) {
            // Pointer arithmetic into kChannels; valid because every pointer in the selection
            // points into that array.
            const int channel_index = int(channel - kChannels);
            for (const SetupInfo* info : selection.setups) {
                // From the start point, 1-dB steps down until the rate is well
                // below one half and up until it is above nine in ten.
                std::map<double, double> rates;
                int false_decodes = 0;
                // Runs one batch at `snr`, adds its false decodes to a total kept over all steps,
                // and stores the rate in a map keyed by SNR, so the rows come out in ascending SNR
                // order.
                auto measure = [&](double snr) {
                    std::vector<Trial> batch;
                    for (int t = 0; t < trials; ++t)
                        batch.push_back(
                            {submode, info->setup, snr,
                             trial_seed(submode, info->setup, int(snr), t, channel_index),
                             channel->fading});
                    int decoded = 0;
                    for (const Outcome& o : run_all(batch, selection.threads)) {
                        decoded += o.decoded;
                        false_decodes += o.false_decodes;
                    }
                    return rates[snr] = double(decoded) / trials;
                };
                // A fading channel starts 2 dB higher: Slow plain on a fading channel starts at
                // −23 + 1 + 2 = −20 dB.
                const double first = target - info->first_below + (channel->fading ? 2 : 0);
                if (!selection.snrs.empty()) {
                    for (double s : selection.snrs)
                        measure(s);
                } else if (const double at_first = measure(first); at_first > 0.2) {
                    for (double s = first - 1; measure(s) > 0.2 && s > first - 12; s -= 1) {
                    }
                }
                // Steps up until a rate reaches 0.95 or the scan is 16 dB above the start; given
                // --snrs, neither search runs.
                if (selection.snrs.empty() && rates[first] < 0.95)
                    for (double s = first + 1; measure(s) < 0.95 && s < first + 16; s += 1) {
                    }
                // Flattening the sorted map gives crossing() ascending SNRs with matching rates.
                std::vector<double> snr, rate;
                for (const auto& [s, r] : rates) {
                    snr.push_back(s);
                    rate.push_back(r);
                }
                std::printf("%-6s %-8s %-28s", profile(submode).name, channel->name, info->name);
                for (std::size_t i = 0; i < snr.size(); ++i)
                    std::printf(" %+.0f:%3.0f", snr[i], 100 * rate[i]);
                const std::string half = crossing(snr, rate, 0.5);
                const std::string most = crossing(snr, rate, 0.9);
                std::printf("  50%% at %s dB, 90%% at %s dB, %d false\n", half.c_str(),
                            most.c_str(), false_decodes);
                std::fflush(stdout);
                // snprintf truncates a row longer than the buffer.
                char line[160];
                std::snprintf(line, sizeof line, "| %-6s | %-8s | %-28s | %8s | %8s | %d |",
                              profile(submode).name, channel->name, info->name, half.c_str(),
                              most.c_str(), false_decodes);
                summary.push_back(line);
            }
        }
    }
    // The Markdown table is printed once every row has been measured.
    std::printf("\n| submode | channel | set-up | 50%% (dB) | 90%% (dB) | false |\n"
                "|---|---|---|---|---|---|\n");
    for (const std::string& line : summary)
        std::printf("%s\n", line.c_str());
}

// Reported minus injected SNR of every submode over the decoded trials, in
// 2-dB steps from -20 to +10 dB: the mean, its spread and the decoded count, for
// a frame alone and for one among seven 300 Hz apart.
void snr_accuracy(const std::vector<Submode>& submodes, int trials, int threads)
{
    std::printf("\nSNR accuracy: reported minus injected (dB), mean over the decoded trials\n");
    std::vector<std::string> summary;
    for (Submode submode : submodes) {
        std::printf("\n%s\n| injected (dB) | decoded | mean error | min | max "
                    "| crowded: decoded | mean error | min | max |\n"
                    "|---|---|---|---|---|---|---|---|---|\n",
                    profile(submode).name);
        // Index 0 is for the lone frame and index 1 for the crowded one, indexed by the bool
        // `crowded`.
        double worst[2] = {0, 0};
        for (int s = -20; s <= 10; s += 2) {
            std::printf("| %+3d ", s);
            for (bool crowded : {false, true}) {
                std::vector<Trial> batch;
                for (int t = 0; t < trials; ++t)
                    batch.push_back(
                        {submode, Setup::Plain, double(s),
                         trial_seed(submode, Setup::Plain, 1000 + s, t, crowded ? 9 : 0), nullptr,
                         crowded});
                // The sentinels are replaced by the first decoded trial's error.
                int decoded = 0, low = 1000, high = -1000;
                double sum = 0;
                for (const Outcome& o : run_all(batch, threads)) {
                    if (!o.decoded)
                        continue;
                    const int error = o.reported_snr - s;
                    ++decoded;
                    sum += error;
                    low = std::min(low, error);
                    high = std::max(high, error);
                }
                if (decoded) {
                    const double mean = sum / decoded;
                    // Keeps the mean with the largest magnitude, sign included.
                    if (std::abs(mean) > std::abs(worst[crowded]))
                        worst[crowded] = mean;
                    std::printf("| %3d/%d | %+5.2f | %+d | %+d ", decoded, trials, mean, low, high);
                } else {
                    std::printf("| 0/%d | - | - | - ", trials);
                }
            }
            std::printf("|\n");
            std::fflush(stdout);
        }
        char line[96];
        std::snprintf(line, sizeof line, "| %-6s | %+5.2f | %+5.2f |", profile(submode).name,
                      worst[0], worst[1]);
        summary.push_back(line);
    }
    std::printf("\n| submode | largest mean error, alone (dB) | crowded (dB) |\n|---|---|---|\n");
    for (const std::string& line : summary)
        std::printf("%s\n", line.c_str());
}

// Noise-only windows decoded deeply, with the own call and a list of heard
// stations set, so that every a-priori hypothesis is tried: every frame
// reported is false.
void false_decodes(const Selection& selection)
{
    std::printf("\nFalse decodes: %d noise-only windows per submode, deep, with a-priori\n",
                selection.windows);
    bool portable = false;
    // The own call is packed once and shared by every worker.
    const int own = int(protocol::varicode::pack_callsign(kOwnCall, &portable));
    for (Submode submode : selection.submodes) {
        const SubmodeProfile& p = profile(submode);
        std::atomic<int> next{0}, reported{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < selection.threads; ++t) {
            workers.emplace_back([&] {
                // Windows are claimed through the atomic counter, so each of the selected windows
                // is decoded once across all threads.
                for (int w; (w = next++) < selection.windows;) {
                    // Seeded from submode and window number only, so every run sees the same noise
                    // and heard calls.
                    std::seed_seq seq{Varicode::submodeIndex(submode), w, 77};
                    std::uint32_t seed;
                    seq.generate(&seed, &seed + 1);
                    std::mt19937 random(seed);
                    SignalBlock block;
                    block.add_noise(kSigma, random());
                    DecodeState state;
                    state.samples = block.samples();
                    state.audio_offset_hz = 1500;
                    state.submodes = Varicode::submodeBit(p.submode);
                    state.count[Varicode::submodeIndex(p.submode)] = p.max_samples;
                    state.deep_decode = true;
                    state.own_callsign = own;
                    for (int h = 0; h < 16; ++h)
                        state.heard_callsigns.push_back(int(
                            protocol::varicode::pack_callsign(random_callsign(random), &portable)));
                    legacy_decode(state, [&](const DecodeEvent& event) {
                        if (const auto* d = std::get_if<events::Decoded>(&event)) {
                            // No signal is present, so every reported frame is false.
                            ++reported;
                            std::printf("  false: window %d, %+d dB, %.0f Hz, \"%s\" type %d\n", w,
                                        d->snr, d->freq, d->data.c_str(), d->type);
                        }
                    });
                }
            });
        }
        for (std::thread& w : workers)
            w.join();
        std::printf("| %-6s | %d windows | %d false |\n", p.name, selection.windows,
                    reported.load());
        std::fflush(stdout);
    }
}

// Twenty Normal signals from -15 to +5 dB, 220 Hz apart, decoded plain and
// deep on one thread, alternately, five times each; the medians are compared.
void decode_speed()
{
    std::mt19937 random(11);
    SignalBlock block;
    const SubmodeProfile& p = profile(Submode::Normal);
    for (int i = 0; i < 20; ++i) {
        int consumed = 0;
        const std::string text =
            protocol::varicode::pack_data_message("SIGNAL " + std::to_string(i), &consumed);
        const double dt = std::uniform_real_distribution<double>(-0.5, 0.5)(random);
        // Frequencies 307 to 4487 Hz, 220 Hz apart; SNR from −15 to +5 dB in steps of 20/19, about
        // 1.05 dB.
        block.add_frame({text, 0, Submode::Normal, 307 + 220.0 * i,
                         skyloom::test::frame_start(Submode::Normal, 0, dt),
                         skyloom::test::tone_amplitude(-15.0 + 20.0 * i / 19, kSigma)});
    }
    block.add_noise(kSigma, 3);
    DecodeState state;
    state.samples = block.samples();
    state.audio_offset_hz = 1500;
    state.submodes = Varicode::submodeBit(p.submode);
    state.count[Varicode::submodeIndex(p.submode)] = p.max_samples;

    // Sets the deep flag on the shared state, then times one decode with the steady clock in
    // milliseconds.
    auto run = [&](bool deep_decode, std::size_t& decoded) {
        state.deep_decode = deep_decode;
        const auto start = std::chrono::steady_clock::now();
        decoded = legacy_decode(state, {});
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    };
    std::size_t plain_decoded = 0, deep_decoded = 0;
    // Untimed first decode.
    run(false, plain_decoded); // makes the decoder objects and FFT plans
    std::vector<double> plain, deep_times;
    // Alternating plain and deep runs exposes both to the same drift in machine load.
    for (int r = 0; r < 5; ++r) {
        plain.push_back(run(false, plain_decoded));
        deep_times.push_back(run(true, deep_decoded));
    }
    // After sorting five times, index 2 is the median.
    std::sort(plain.begin(), plain.end());
    std::sort(deep_times.begin(), deep_times.end());
    std::printf("\nNormal window, 20 signals, one thread (median of 5)\n"
                "| decoding | decoded | time (ms) | ratio to plain |\n|---|---|---|---|\n"
                "| plain | %zu/20 | %.0f | 1.00 |\n| deep | %zu/20 | %.0f | %.2f |\n",
                plain_decoded, plain[2], deep_decoded, deep_times[2], deep_times[2] / plain[2]);
}

} // namespace

int main(int argc, char** argv)
{
    Selection selection;
    for (const SubmodeProfile& p : submode_profiles())
        selection.submodes.push_back(p.submode);
    // The good channel is left out by default and runs only when named with --channels.
    for (const ChannelInfo& c : kChannels)
        if (c.fading != &skyloom::test::kGoodChannel)
            selection.channels.push_back(&c);
    for (const SetupInfo& s : kSetups)
        selection.setups.push_back(&s);

    // Items of a comma-separated list that name one of the choices.
    auto pick = [](const std::string& list, auto& choices, auto name_of) {
        // Names are lowercased and wrapped in commas along with the list, so "deep" does not match
        // inside "apdeep". The list itself is not lowercased, results follow the choices' order
        // rather than the list's, and unknown names are dropped: an empty result makes that
        // dimension run nothing.
        std::vector<std::remove_cvref_t<decltype(&choices[0])>> out;
        for (auto& c : choices) {
            std::string name = name_of(c);
            std::transform(name.begin(), name.end(), name.begin(), ::tolower);
            if (("," + list + ",").find("," + name + ",") != std::string::npos)
                out.push_back(&c);
        }
        return out;
    };
    bool run_sensitivity = false, run_snr = false, run_false = false, run_speed = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--trials" && i + 1 < argc) {
            // A value atoi cannot read gives 0, raised to 1.
            selection.trials = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--threads" && i + 1 < argc) {
            selection.threads = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--windows" && i + 1 < argc) {
            selection.windows = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--snrs" && i + 1 < argc) {
            std::string list = argv[++i];
            // "-22,-20" gives −22 and −20; a trailing comma adds nothing, while an empty item
            // between two commas parses as 0.
            for (std::size_t at = 0; at < list.size();) {
                const std::size_t comma = std::min(list.find(',', at), list.size());
                selection.snrs.push_back(std::atof(list.substr(at, comma - at).c_str()));
                at = comma + 1;
            }
        } else if (arg == "--submodes" && i + 1 < argc) {
            // Cleared before picking, so an unmatched list leaves no submodes.
            selection.submodes.clear();
            for (const SubmodeProfile* p : pick(argv[++i], submode_profiles(),
                                                [](const SubmodeProfile& p) { return p.name; }))
                selection.submodes.push_back(p->submode);
        } else if (arg == "--channels" && i + 1 < argc) {
            selection.channels = pick(argv[++i], kChannels, [](const auto& c) { return c.name; });
        } else if (arg == "--setups" && i + 1 < argc) {
            selection.setups = pick(argv[++i], kSetups, [](const auto& s) { return s.key; });
        } else if (arg == "sensitivity") {
            run_sensitivity = true;
        } else if (arg == "snr") {
            run_snr = true;
        } else if (arg == "false") {
            run_false = true;
        } else if (arg == "speed") {
            run_speed = true;
        } else {
            // Reached for an unknown argument, and for an option given last with no value.
            std::fprintf(
                stderr,
                "usage: %s [--trials N] [--threads N] [--submodes LIST] [--channels LIST] "
                "[--setups LIST] [--windows N] [--snrs LIST] [sensitivity] [snr] [false] [speed]\n"
                "  --snrs: the sensitivity scan's steps in dB (whole numbers), in place of its "
                "search;\n"
                "  lists are comma-separated: submodes normal,fast,turbo,slow,ultra;\n"
                "  channels white,good,moderate,poor (default all but good);\n"
                "  setups plain,deep,directed,dirdeep,apriori,apdeep,apheard\n",
                argv[0]);
            return 2;
        }
    }
    // Naming no part runs all four.
    if (!run_sensitivity && !run_snr && !run_false && !run_speed)
        run_sensitivity = run_snr = run_false = run_speed = true;
    if (run_sensitivity)
        sensitivity(selection);
    // The accuracy table uses a fifth of the trials, at least 10: the default 100 gives 20 per
    // step.
    if (run_snr)
        snr_accuracy(selection.submodes, std::max(10, selection.trials / 5), selection.threads);
    if (run_false)
        false_decodes(selection);
    if (run_speed)
        decode_speed();
    return 0;
}
