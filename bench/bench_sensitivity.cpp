// Sensitivity and SNR accuracy of the decoder on synthesised signals in white
// noise (2500 Hz reference bandwidth). Prints the decode rate per SNR step, the
// 50% point of each submode and decoding set-up, and the reported minus the
// injected SNR of every submode. Every trial is seeded, so runs repeat.
//
//   bench_sensitivity [--trials N] [--threads N] [--submodes LIST] [sensitivity] [snr]

#include "core/callsign_codes.h"
#include "core/data_frames.h"
#include "core/frame_layouts.h"
#include "decoder/legacy_decode.h"
#include "tests/support/velox_signal.h"

#include <algorithm>
#include <atomic>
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
using skyloom::test::FrameSignal;
using skyloom::test::SignalBlock;

namespace {

constexpr double kSigma = 300;
constexpr char kOwnCall[] = "K1OWN";

// How a trial's frame is made and decoded.
enum class Setup { Plain, Deep, DirectedPlain, DirectedApriori };

struct SetupInfo
{
    Setup setup;
    const char* name;
    double first_below; // dB below the target where the scan starts
};

constexpr SetupInfo kSetups[] = {
    {Setup::Plain, "plain", -1},
    {Setup::Deep, "deep", 0},
    {Setup::DirectedPlain, "to own call, no a-priori", -1},
    {Setup::DirectedApriori, "to own call, a-priori", 1},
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
    return 0;
}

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

// A single-frame directed message (first and last frame) from a random station.
FrameSignal directed_frame(std::mt19937& random, const std::string& to)
{
    static const char* commands[] = {"SNR?",     "ACK",  "INFO?",  "GRID?",
                                     "HEARING?", "QSL?", "SNR -12"};
    for (;;) {
        const std::string line =
            to + " " + commands[std::uniform_int_distribution<int>(0, 6)(random)];
        std::string to_out, command, number;
        bool compound = false;
        int consumed = 0;
        const std::string text = protocol::varicode::pack_directed_message(
            line, random_callsign(random), &to_out, &compound, &command, &number, &consumed);
        if (text.size() == 12)
            return {text, 3};
    }
}

FrameSignal data_frame(std::mt19937& random)
{
    static const char* words[] = {"HELLO", "NAME", "IS",   "RIG",  "ANT", "DIPOLE", "WX",  "SUNNY",
                                  "TEMP",  "QTH",  "NEAR", "CITY", "73",  "TNX",    "QSO", "GOOD"};
    std::string line;
    for (int n = 0; n < 4; ++n)
        line += std::string(words[std::uniform_int_distribution<int>(0, 15)(random)]) + " ";
    int consumed = 0;
    return {protocol::varicode::pack_data_message(line, &consumed), 0};
}

struct Trial
{
    Submode submode;
    Setup setup;
    double snr_db;
    std::uint32_t seed;
};

struct Outcome
{
    bool decoded = false;
    int false_decodes = 0;
    int reported_snr = 0;
};

Outcome run_trial(const Trial& trial)
{
    std::mt19937 random(trial.seed);
    const SubmodeProfile& p = profile(trial.submode);
    const bool directed =
        trial.setup == Setup::DirectedPlain || trial.setup == Setup::DirectedApriori;
    FrameSignal frame;
    if (directed || std::bernoulli_distribution(0.5)(random))
        frame = directed ? directed_frame(random, kOwnCall)
                         : directed_frame(random, random_callsign(random));
    else
        frame = data_frame(random);
    frame.submode = trial.submode;
    frame.freq_hz = std::uniform_real_distribution<double>(500, 2500)(random);
    // Ultra's window ends about 0.12 s after a frame sent on time.
    const double dt_range = trial.submode == Submode::Ultra ? 0.1 : 0.5;
    const double dt = std::uniform_real_distribution<double>(-dt_range, dt_range)(random);
    frame.start_s = skyloom::test::frame_start(trial.submode, 0, dt);
    frame.amplitude = skyloom::test::tone_amplitude(trial.snr_db, kSigma);

    SignalBlock block;
    block.add_frame(frame);
    block.add_noise(kSigma, random());

    DecodeState state;
    state.samples = block.samples();
    state.audio_offset_hz = 1500;
    state.submodes = Varicode::submodeBit(p.submode);
    state.count[Varicode::submodeIndex(p.submode)] = p.max_samples;
    state.deep_decode = trial.setup == Setup::Deep;
    if (trial.setup == Setup::DirectedApriori) {
        bool portable = false;
        state.own_callsign = int(protocol::varicode::pack_callsign(kOwnCall, &portable));
    }

    Outcome outcome;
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

std::vector<Outcome> run_all(const std::vector<Trial>& trials, int threads)
{
    std::vector<Outcome> outcomes(trials.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < trials.size();)
                outcomes[i] = run_trial(trials[i]);
        });
    }
    for (std::thread& w : workers)
        w.join();
    return outcomes;
}

std::uint32_t trial_seed(Submode submode, Setup setup, int snr_db, int trial)
{
    // Directed set-ups share their frames and noise, so a-priori decoding is
    // compared on the very same receptions.
    const int setup_group =
        setup == Setup::DirectedApriori ? int(Setup::DirectedPlain) : int(setup);
    std::seed_seq seq{Varicode::submodeIndex(submode), setup_group, snr_db, trial};
    std::uint32_t seed;
    seq.generate(&seed, &seed + 1);
    return seed;
}

// Highest SNR at which the rate falls through one half, interpolated between steps.
std::string fifty_percent_point(const std::vector<double>& snr, const std::vector<double>& rate)
{
    char text[32];
    if (rate.front() >= 0.5) {
        std::snprintf(text, sizeof text, "<= %.0f", snr.front());
        return text;
    }
    for (std::size_t i = rate.size() - 1; i > 0; --i) {
        if (rate[i] >= 0.5 && rate[i - 1] < 0.5) {
            const double x = snr[i - 1] + (0.5 - rate[i - 1]) / (rate[i] - rate[i - 1]);
            std::snprintf(text, sizeof text, "%.1f", x);
            return text;
        }
    }
    std::snprintf(text, sizeof text, "> %.0f", snr.back());
    return text;
}

void sensitivity(const std::vector<Submode>& submodes, int trials, int threads)
{
    std::printf("Sensitivity: %d trials per step, decode rate in %%\n", trials);
    std::vector<std::string> summary;
    for (Submode submode : submodes) {
        const double target = target_db(submode);
        for (const SetupInfo& info : kSetups) {
            // The gain of a-priori decoding is judged on Normal only.
            if (info.setup == Setup::DirectedPlain && submode != Submode::Normal)
                continue;
            // From the start point, 1-dB steps down until the rate is well below
            // one half, or up until it is well above when it starts below.
            std::map<double, double> rates;
            int false_decodes = 0;
            auto measure = [&](double snr) {
                std::vector<Trial> batch;
                for (int t = 0; t < trials; ++t)
                    batch.push_back(
                        {submode, info.setup, snr, trial_seed(submode, info.setup, int(snr), t)});
                int decoded = 0;
                for (const Outcome& o : run_all(batch, threads)) {
                    decoded += o.decoded;
                    false_decodes += o.false_decodes;
                }
                return rates[snr] = double(decoded) / trials;
            };
            const double first = target - info.first_below;
            if (measure(first) >= 0.5) {
                for (double s = first - 1; measure(s) > 0.2 && s > first - 12; s -= 1) {
                }
            } else {
                for (double s = first + 1; measure(s) < 0.8 && s < first + 12; s += 1) {
                }
            }
            std::vector<double> snr, rate;
            for (const auto& [s, r] : rates) {
                snr.push_back(s);
                rate.push_back(r);
            }
            std::printf("%-6s %-26s", profile(submode).name, info.name);
            for (std::size_t i = 0; i < snr.size(); ++i)
                std::printf(" %+.0f:%3.0f", snr[i], 100 * rate[i]);
            const std::string point = fifty_percent_point(snr, rate);
            std::printf("  50%% at %s dB, %d false\n", point.c_str(), false_decodes);
            std::fflush(stdout);
            char line[128];
            std::snprintf(line, sizeof line, "| %-6s | %-26s | %8s | %+5.0f |",
                          profile(submode).name, info.name, point.c_str(), target);
            summary.push_back(line);
        }
    }
    std::printf(
        "\n| submode | set-up | 50%% point (dB) | target, plain (dB) |\n|---|---|---|---|\n");
    for (const std::string& line : summary)
        std::printf("%s\n", line.c_str());
}

// Reported minus injected SNR of every submode over the decoded trials, in
// 2-dB steps from -20 to +10 dB: the mean, its spread and the decoded count.
void snr_accuracy(const std::vector<Submode>& submodes, int trials, int threads)
{
    std::printf("\nSNR accuracy: reported minus injected (dB), mean over the decoded trials\n");
    std::vector<std::string> summary;
    for (Submode submode : submodes) {
        std::printf("\n%s\n| injected (dB) | decoded | mean error | min | max |\n"
                    "|---|---|---|---|---|\n",
                    profile(submode).name);
        double worst_mean = 0;
        for (int s = -20; s <= 10; s += 2) {
            std::vector<Trial> batch;
            for (int t = 0; t < trials; ++t)
                batch.push_back({submode, Setup::Plain, double(s),
                                 trial_seed(submode, Setup::Plain, 1000 + s, t)});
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
                if (std::abs(mean) > std::abs(worst_mean))
                    worst_mean = mean;
                std::printf("| %+3d | %3d/%d | %+5.2f | %+d | %+d |\n", s, decoded, trials, mean,
                            low, high);
            } else {
                std::printf("| %+3d | 0/%d | - | - | - |\n", s, trials);
            }
            std::fflush(stdout);
        }
        char line[96];
        std::snprintf(line, sizeof line, "| %-6s | %+5.2f |", profile(submode).name, worst_mean);
        summary.push_back(line);
    }
    std::printf("\n| submode | largest mean error (dB) |\n|---|---|\n");
    for (const std::string& line : summary)
        std::printf("%s\n", line.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    int trials = 100, threads = 3;
    std::vector<Submode> submodes = {Submode::Normal, Submode::Fast, Submode::Turbo, Submode::Slow,
                                     Submode::Ultra};
    bool run_sensitivity = false, run_snr = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--trials" && i + 1 < argc) {
            trials = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--threads" && i + 1 < argc) {
            threads = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--submodes" && i + 1 < argc) {
            submodes.clear();
            const std::string list = argv[++i];
            for (const SubmodeProfile& p : submode_profiles()) {
                std::string name = p.name;
                std::transform(name.begin(), name.end(), name.begin(), ::tolower);
                if (list.find(name) != std::string::npos)
                    submodes.push_back(p.submode);
            }
        } else if (arg == "sensitivity") {
            run_sensitivity = true;
        } else if (arg == "snr") {
            run_snr = true;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--trials N] [--threads N] [--submodes LIST] [sensitivity] "
                         "[snr]\n",
                         argv[0]);
            return 2;
        }
    }
    if (!run_sensitivity && !run_snr)
        run_sensitivity = run_snr = true;
    if (run_sensitivity)
        sensitivity(submodes, trials, threads);
    if (run_snr)
        snr_accuracy(submodes, std::max(10, trials / 5), threads);
    return 0;
}
