#pragma once
// Householder QR with column pivoting for six unknowns, used to fit a degree-5
// polynomial through six points of a spectrum (the decoder's baseline and the
// waterfall's flattening).

#include <array>
#include <cstdint>

namespace veloxcore {

class PivotedQR6
{
public:
    // Column-major 6 x 6 matrix: factors[6 * j + i] is row i of column j. Write
    // it before compute(); compute() replaces it with R and the reflectors.
    std::array<double, 36> factors{};
    std::array<double, 6> reflector_scales{};
    std::array<std::int32_t, 6> permutation{}; // input column of factor column i
    std::array<std::int64_t, 6> swaps{};
    std::array<double, 6> scratch{};
    std::array<double, 6> partial_norms{};
    std::array<double, 6> exact_norms{};
    std::int64_t rank = 0;

    void compute();

    // Least-squares solution over the numerical rank; rhs must hold 6 values.
    // out[j] is the coefficient of input column j; columns beyond the rank get 0.
    void solve(const double* rhs, std::size_t rhs_size, double* out) const;

    double& at(int row, int column) { return factors[6 * column + row]; }
    double at(int row, int column) const { return factors[6 * column + row]; }
};

} // namespace veloxcore
