#pragma once

// The two filters behind the smoothed trace of the received spectrum.

#include <span>

// Baseline flattening: divides each value of `s` by a running baseline, the
// median of the `nsmo` values around it taken every 20 values, plus a floor of
// a thousandth of the largest baseline in the middle 80 %. Writes s.size()
// values into `out`, which must not overlap `s`. `nsmo` is even, at least 2
// and less than s.size() / 2. Where the baseline and the floor are both 0
// (silence) there is nothing to divide by and the value passes unscaled, so a
// silent spectrum flattens to zeros.
void flat1(std::span<float const> s, int nsmo, std::span<float> out);

// Running sum: y[i] is the sum of the 2 (nsmo / 2) + 1 values of x around i,
// not divided; when nsmo > 1 the nsmo / 2 values at either end, where the
// window does not fit, are 0. `y` has x.size() values and must not overlap `x`.
void smo(std::span<float const> x, std::span<float> y, int nsmo);
