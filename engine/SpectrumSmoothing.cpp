/*
 * Two filters over a spectrum, each writing into a separate output span: flat1 divides each value
 * by a median baseline sampled every 20 values, and smo replaces each value by the plain sum of
 * its neighbourhood.
 */
#include "engine/SpectrumSmoothing.h"

#include <algorithm>
#include <cmath>
#include <vector>

void flat1(std::span<float const> s, int nsmo, std::span<float> out)
{
    int const n = int(s.size());
    int const nh = nsmo / 2;
    int const ia = nh;
    int const ib = n - nh - 1;
    // The spectrum or window is too short for any median window to fit, so the input passes
    // through unchanged.
    if (n == 0 || nh < 1 || ib <= ia) {
        std::copy(s.begin(), s.end(), out.begin());
        return;
    }
    std::vector<float> baseline(n, 0.f);
    std::vector<float> window(nsmo);
    // For an even nsmo the rank is nsmo / 2: with nsmo = 10, nh = 5, the window is s[i-4..i+5] and
    // its sixth smallest value becomes the baseline for s[i-9..i+10].
    int const rank = std::clamp(int(std::lround(nsmo * 0.5)), 0, nsmo - 1);
    for (int i = ia; i < ib; i += 20) {
        std::copy(s.begin() + (i - nh + 1), s.begin() + (i + nh + 1), window.begin());
        std::nth_element(window.begin(), window.begin() + rank, window.end());
        int const from = std::max(i - 9, 0);
        int const to = std::min(i + 10, n - 1);
        std::fill(baseline.begin() + from, baseline.begin() + to + 1, window[rank]);
    }
    std::fill(baseline.begin(), baseline.begin() + nh + 1, baseline[nh + 1]);
    std::fill(baseline.begin() + ib + 1, baseline.end(), baseline[ib]);

    float const floor =
        0.001f * *std::max_element(baseline.begin() + n / 10, baseline.begin() + 9 * n / 10);
    for (int i = 0; i < n; ++i) {
        float const divisor = baseline[i] + floor;
        out[i] = divisor > 0.f ? s[i] / divisor : s[i];
    }
}

void smo(std::span<float const> x, std::span<float> y, int nsmo)
{
    int const n = int(x.size());
    int const nh = nsmo / 2;
    for (int i = nh; i < n - nh; ++i) {
        float sum = 0.f;
        for (int j = i - nh; j <= i + nh; ++j)
            sum += x[j];
        y[i] = sum;
    }
    if (nsmo > 1) {
        std::fill(y.begin(), y.begin() + std::min(nh, n), 0.f);
        std::fill(y.begin() + std::max(n - nh, 0), y.end(), 0.f);
    }
}
