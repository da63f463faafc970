#include "waterfall/Flatten.h"

#include "dsp/pivoted_qr.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <vector>

namespace {

// Zeros of the degree-6 Chebyshev polynomial mapped onto [0, 1]:
// 0.5 - 0.5 cos((2k + 1) pi / 12).
constexpr std::array<double, 6> nodeFractions{0.01703708685546579, 0.1464466094067262,
                                              0.3705904774487296,  0.6294095225512704,
                                              0.8535533905932737,  0.9829629131445342};

} // namespace

struct Flatten::Impl
{
    std::array<double, 6> x{};
    std::array<double, 6> y{};
    std::array<double, 36> matrix{}; // column-major, column j holds (x / n)^j
    std::array<double, 6> c{};
    std::array<bool, 6> fitted{}; // the node's window held a finite value
    std::vector<float> window;    // reused for every percentile
};

Flatten::Flatten(bool on)
{
    (*this)(on);
}

Flatten::~Flatten() = default;

void Flatten::operator()(bool on)
{
    m_impl = on ? std::make_unique<Impl>() : nullptr;
}

void Flatten::operator()(float* data, std::size_t n)
{
    if (!m_impl || n < shortestLine)
        return;
    auto& s = *m_impl;
    auto const size = static_cast<long long>(n);
    long long const half = size / 12;

    for (std::size_t k = 0; k < 6; ++k) {
        s.x[k] = nodeFractions[k] * static_cast<double>(n);
        auto const centre = static_cast<long long>(std::round(s.x[k]));
        auto const first = std::max(0LL, centre - half);
        auto const last = std::min(size, centre + half);
        // Columns of no power (-inf) or no value (NaN) say nothing about the
        // background, and NaN has no place in an ordering.
        s.window.clear();
        std::copy_if(data + first, data + last, std::back_inserter(s.window),
                     [](float v) { return std::isfinite(v); });
        s.fitted[k] = !s.window.empty();
        if (!s.fitted[k]) {
            s.y[k] = 0;
            continue;
        }
        auto const nth = s.window.begin() + static_cast<long long>(s.window.size()) * 10 / 100;
        std::nth_element(s.window.begin(), nth, s.window.end());
        s.y[k] = *nth;
    }
    if (std::none_of(s.fitted.begin(), s.fitted.end(), [](bool fitted) { return fitted; }))
        return;

    // The polynomial is fitted over the node fractions (x / n) rather than the
    // columns themselves: across 2048 columns the fifth powers span sixteen
    // orders of magnitude, and the solver's rank test would drop a column and
    // miss the nodes. Through six points the polynomial is the same either way.
    // A node without a window of finite values takes no part: its row stays
    // zero, and the polynomial passes through the other nodes.
    for (int row = 0; row < 6; ++row) {
        auto const node = static_cast<std::size_t>(row);
        double power = s.fitted[node] ? 1 : 0;
        for (int column = 0; column < 6; ++column) {
            s.matrix[6 * column + row] = power;
            power *= nodeFractions[node];
        }
    }
    veloxcore::PivotedQR6 qr;
    qr.factors = s.matrix;
    qr.compute();
    qr.solve(s.y.data(), s.y.size(), s.c.data());

    for (std::size_t i = 0; i < n; ++i) {
        double const t = static_cast<double>(i) / static_cast<double>(n);
        double const p =
            s.c[0] + t * (s.c[1] + t * (s.c[2] + t * (s.c[3] + t * (s.c[4] + t * s.c[5]))));
        data[i] -= static_cast<float>(p);
    }
}
