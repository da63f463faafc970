/*
 * Tests the FFT wrappers against a double-precision direct evaluation of the DFT sum, for both
 * signs, out of place and in place, and checks the half spectrum of a real input against the full
 * complex one. Other tests read the per-thread plan cache through cached_plan_count: repeated
 * calls reuse a plan, an in-place call gets a plan of its own, a new thread starts empty, and
 * release_all empties the cache while leaving the transforms usable. Wisdom export and import are
 * tried on a real file, a missing file and a foreign file. A non-positive length must throw.
 */
#include "dsp/fft.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fft = veloxcore::fft;
using fft::cfloat;

namespace {

// Computes out[k] as the sum over t of x[t]·e^(sign·2πi·k·t/n), in O(n²) and with no 1/n scaling,
// so backward must be unscaled too to match sign +1. For n = 4, k = 1 and sign −1 the factors are
// 1, −i, −1 and i.
std::vector<cfloat> naive_dft(const std::vector<cfloat>& x, int sign)
{
    const int n = int(x.size());
    std::vector<cfloat> out(n);
    for (int k = 0; k < n; ++k) {
        // Accumulates in double, so the reference rounds less than the float transforms it is
        // compared with.
        std::complex<double> sum = 0;
        for (int t = 0; t < n; ++t)
            sum += std::complex<double>(x[t]) *
                   std::polar(1.0, sign * 2 * std::numbers::pi * double(k) * t / n);
        // Narrows to float only once the whole sum is formed.
        out[k] = cfloat(sum);
    }
    return out;
}

// Deterministic for a given seed; the real and imaginary parts are separate standard normal draws.
std::vector<cfloat> random_signal(int n, unsigned seed)
{
    std::mt19937 g(seed);
    std::normal_distribution<float> d;
    std::vector<cfloat> x(n);
    // A braced initialiser evaluates its two d(g) calls left to right, so the real part always
    // takes the first draw.
    for (auto& v : x)
        v = {d(g), d(g)};
    return x;
}

// Sizes the decoder uses, the large prime factor 47 among them.
class FftSize : public ::testing::TestWithParam<int>
{
};

// The size doubles as the seed, so each size gets its own data. The out-of-place result is checked
// against naive_dft, and the in-place result against the out-of-place one, so the two paths must
// agree with each other.
TEST_P(FftSize, ComplexTransformsMatchTheDefinitionInAndOutOfPlace)
{
    const int n = GetParam();
    const auto x = random_signal(n, n);
    for (int sign : {-1, +1}) {
        // forward goes with sign −1 and backward with +1, the exponent signs naive_dft uses.
        const auto transform = sign < 0 ? fft::forward : fft::backward;
        const auto expected = naive_dft(x, sign);
        std::vector<cfloat> out(n), in_place = x;
        transform(n, x.data(), out.data());
        transform(n, in_place.data(), in_place.data());
        for (int k = 0; k < n; ++k) {
            // The tolerance grows with √n, as rounding in a sum of n random terms does: 1e-4·√12 ≈
            // 0.00035 and 1e-4·√3008 ≈ 0.0055.
            EXPECT_NEAR(std::abs(out[k] - expected[k]), 0, 1e-4f * std::sqrt(float(n)));
            EXPECT_NEAR(std::abs(in_place[k] - out[k]), 0, 1e-4f * std::sqrt(float(n)));
        }
    }
}

// The same real values go in once as floats and once as complex numbers with zero imaginary parts.
// Only bins 0..n/2 are compared, for n = 12 bins 0..6, because real_forward stores just those; the
// remaining bins of a real input are conjugate mirrors of them.
TEST_P(FftSize, RealTransformMatchesTheComplexOne)
{
    const int n = GetParam();
    auto x = random_signal(n, 7);
    std::vector<float> real(n);
    for (int i = 0; i < n; ++i) {
        real[i] = x[i].real();
        // Assigning a float to a cfloat zeroes its imaginary part.
        x[i] = real[i];
    }
    std::vector<cfloat> full(n), half(n / 2 + 1);
    fft::forward(n, x.data(), full.data());
    fft::real_forward(n, real.data(), half.data());
    for (int k = 0; k <= n / 2; ++k)
        EXPECT_NEAR(std::abs(half[k] - full[k]), 0, 1e-4f * std::sqrt(float(n)));
}

// Each TEST_P above runs once per size. 1500 is 2²·3·5³ and 3008 is 2⁶·47, which supplies the
// prime factor 47.
INSTANTIATE_TEST_SUITE_P(DecoderSizes, FftSize, ::testing::Values(12, 20, 32, 1500, 3008));

TEST(Fft, PlansAreMadeOncePerThreadAndReused)
{
    std::vector<cfloat> a(360), b(360);
    fft::forward(360, a.data(), b.data());
    // Taken as a baseline rather than compared with a fixed number, since earlier tests on this
    // thread may have left plans in the cache.
    const int plans = fft::cached_plan_count();
    // Swapping source and destination adds no plan, so reuse depends on size and on whether the
    // buffers coincide, not on which buffers are passed.
    for (int i = 0; i < 3; ++i)
        fft::forward(360, b.data(), a.data());
    EXPECT_EQ(fft::cached_plan_count(), plans);
    fft::forward(360, a.data(), a.data()); // in place is a plan of its own
    EXPECT_EQ(fft::cached_plan_count(), plans + 1);

    int other_thread_plans = -1;
    // A fresh thread starts with an empty cache, so its single in-place call leaves exactly one
    // plan. join() happens before other_thread_plans is read, which makes the write visible.
    std::thread([&] {
        std::vector<cfloat> c(360);
        fft::forward(360, c.data(), c.data());
        other_thread_plans = fft::cached_plan_count();
    }).join();
    EXPECT_EQ(other_thread_plans, 1);
}

// The program's last step; FFTW plans again afterwards.
TEST(Fft, ReleasingFftwDropsThePlansAndLeavesItUsable)
{
    // All-ones input, so bin 0 of the forward transform is the plain sum, 64, which is checked
    // after the release.
    std::vector<cfloat> a(64, cfloat{1, 0}), b(64);
    fft::forward(64, a.data(), b.data());
    ASSERT_GT(fft::cached_plan_count(), 0);
    fft::release_all();
    EXPECT_EQ(fft::cached_plan_count(), 0);
    fft::forward(64, a.data(), b.data());
    EXPECT_NEAR(b[0].real(), 64, 1e-4);
    // Exactly one plan: the cache was emptied, and one size in one layout has been used since.
    EXPECT_EQ(fft::cached_plan_count(), 1);
}

// What the planner learnt survives a restart through a wisdom file; a missing
// or foreign file only costs planning time.
TEST(Fft, WisdomGoesToAFileAndComesBack)
{
    // The process id in the folder name keeps test processes running at the same time from sharing
    // files.
    auto const directory = std::filesystem::temp_directory_path() /
                           ("skyloom_wisdom_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory);
    auto const wisdom = (directory / "wisdom.dat").string();
    auto const foreign = (directory / "foreign.dat").string();
    // Text that is not wisdom, for the import that must fail.
    std::ofstream{foreign} << "not FFTW wisdom\n";

    std::vector<cfloat> a(1024, cfloat{1, 0}), b(1024);
    // A 1024-point transform is planned first, so the planner has something for export to write.
    fft::forward(1024, a.data(), b.data());
    EXPECT_TRUE(fft::export_wisdom(wisdom.c_str()));
    EXPECT_GT(std::filesystem::file_size(wisdom), 0u);
    EXPECT_TRUE(fft::import_wisdom(wisdom.c_str()));
    // Both a missing file and foreign text come back as false rather than throwing.
    EXPECT_FALSE(fft::import_wisdom((directory / "missing.dat").string().c_str()));
    EXPECT_FALSE(fft::import_wisdom(foreign.c_str()));
    // Exporting into folders that do not exist reports false.
    EXPECT_FALSE(fft::export_wisdom((directory / "no" / "such" / "dir").string().c_str()));
    // EXPECT failures do not stop the test, so this cleanup still runs after them.
    std::filesystem::remove_all(directory);
}

// Four threads transform the same input 20 times each, into buffers of their own. Exact equality
// with the single-threaded result, not a tolerance, requires every thread to produce identical
// values.
TEST(Fft, ThreadsTransformAtOnceWithTheSameResults)
{
    const int n = 3008;
    const auto x = random_signal(n, 3);
    std::vector<cfloat> reference(n);
    fft::forward(n, x.data(), reference.data());
    std::vector<std::vector<cfloat>> results(4, std::vector<cfloat>(n));
    std::vector<std::thread> threads;
    for (auto& r : results)
        threads.emplace_back([&] {
            for (int i = 0; i < 20; ++i)
                fft::forward(n, x.data(), r.data());
        });
    for (auto& t : threads)
        t.join();
    for (const auto& r : results)
        EXPECT_EQ(r, reference);
}

TEST(Fft, RefusesANonPositiveLength)
{
    cfloat v{};
    // Length 0 must raise std::invalid_argument. v exists only so that the pointers passed are
    // valid.
    EXPECT_THROW(fft::forward(0, &v, &v), std::invalid_argument);
}

} // namespace
