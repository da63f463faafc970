#pragma once

#include <cstddef>
#include <memory>

// Removes the slow slope and curvature of the background from a spectrum line.
//
// The background is estimated at six points spread across the line (the zeros
// of the degree-6 Chebyshev polynomial mapped onto the line), each the 10th
// percentile of a window of n / 6 values around its point; a polynomial of
// degree 5 is passed exactly through the six and subtracted from every value,
// so the background of a flattened line lies near 0.
//
// Off until switched on; the fit state exists only while on and is allocated
// once when switched on, not per line. Not thread-safe.
class Flatten
{
public:
    explicit Flatten(bool on);
    ~Flatten();
    Flatten(Flatten const&) = delete;
    Flatten& operator=(Flatten const&) = delete;

    // Switches flattening on (with a fresh state, also when it was on) or off.
    void operator()(bool on);

    // Flattens data[0 .. n - 1] in place while switched on. The percentiles
    // are taken over the finite values of each window, and a node whose window
    // holds none takes no part in the fit; values of no power (-inf) stay
    // -inf. A line with no finite value, a line of fewer than 12 values (whose
    // windows are empty) and every line while switched off are left unchanged.
    void operator()(float* data, std::size_t n);

    bool isOn() const { return static_cast<bool>(m_impl); }

    static constexpr std::size_t shortestLine = 12;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
