/*
 * Computes a column-pivoted Householder QR of a 6 by 6 matrix in place, then solves systems with
 * it. compute must run before solve. It leaves R on and above the diagonal and the reflector
 * vectors below it, their scales, the column permutation and a numerical rank. solve applies the
 * first rank reflectors to the right-hand side and back-substitutes over the leading rank columns.
 * It zeroes the remaining unknowns and scatters the result back to the original column order.
 */
#include "dsp/pivoted_qr.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

namespace veloxcore {
namespace {

constexpr int kN = 6;
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kSmallestNormal = 2.2250738585072014e-308;
constexpr double kNormDowndateLimit = 1.4901161193847656e-8;

} // namespace

void PivotedQR6::compute()
{
    auto column_norm = [this](int j, int first_row) {
        double sum = 0;
        for (int i = first_row; i < kN; ++i)
            sum += at(i, j) * at(i, j);
        return std::sqrt(sum);
    };

    double largest = 0;
    for (int j = 0; j < kN; ++j) {
        partial_norms[j] = exact_norms[j] = column_norm(j, 0);
        largest = std::max(largest, partial_norms[j]);
    }
    // A column counts as rankless once m squared < (6 - k) x (largest x eps)^2 / 6: with largest 1
    // and k 3, that is m below about 0.71 eps.
    const double threshold = (largest * kEpsilon) * (largest * kEpsilon) / kN;
    rank = kN;

    for (int k = 0; k < kN; ++k) {
        // The strict comparison keeps the lowest index among equal norms.
        int pivot = k;
        for (int j = k + 1; j < kN; ++j)
            if (partial_norms[j] > partial_norms[pivot])
                pivot = j;
        const double m = partial_norms[pivot];

        // A column of exact zeros has no rank to offer either: without the
        // second test a zero matrix would keep rank 6 and solve() would divide
        // by its zero diagonal.
        if (rank == kN && ((kN - k) * threshold > m * m || m == 0))
            rank = k;

        swaps[k] = pivot;
        if (pivot != k) {
            for (int i = 0; i < kN; ++i)
                std::swap(at(i, k), at(i, pivot));
            std::swap(partial_norms[k], partial_norms[pivot]);
            std::swap(exact_norms[k], exact_norms[pivot]);
        }

        // Reflector that zeroes rows k+1.. of column k.
        const double x0 = at(k, k);
        double s = 0;
        for (int i = k + 1; i < kN; ++i)
            s += at(i, k) * at(i, k);
        double tau = 0;
        // With nothing below the diagonal worth zeroing, tau stays 0 and the reflector is the
        // identity.
        if (k == kN - 1 || s <= kSmallestNormal) {
            for (int i = k + 1; i < kN; ++i)
                at(i, k) = 0;
        } else {
            const double norm = std::sqrt(x0 * x0 + s);
            // The sign opposite to x0 keeps x0 - beta free of cancellation: x0 = 3, s = 16 gives
            // norm 5, beta -5, entries divided by 8, tau 1.6.
            const double beta = x0 >= 0 ? -norm : norm;
            for (int i = k + 1; i < kN; ++i)
                at(i, k) /= (x0 - beta);
            tau = (beta - x0) / beta;
            at(k, k) = beta;
        }
        reflector_scales[k] = tau;

        // Applies I - tau v v^T, with v = (1, entries below the diagonal), to each trailing
        // column.
        if (tau != 0) {
            for (int j = k + 1; j < kN; ++j) {
                double t = at(k, j);
                for (int i = k + 1; i < kN; ++i)
                    t += at(i, k) * at(i, j);
                at(k, j) -= tau * t;
                for (int i = k + 1; i < kN; ++i)
                    at(i, j) -= tau * at(i, k) * t;
            }
        }

        if (k < kN - 1) {
            for (int j = k + 1; j < kN; ++j) {
                const double p = partial_norms[j];
                if (p == 0)
                    continue;
                // Downdates the norm as p x sqrt(1 - r^2). When cancellation has shrunk it too far
                // against the last exact norm, it is recomputed from rows k + 1 down.
                const double r = std::abs(at(k, j)) / p;
                const double q = std::max(0.0, (1 + r) * (1 - r));
                const double ratio = p / exact_norms[j];
                if (q * ratio * ratio <= kNormDowndateLimit) {
                    partial_norms[j] = exact_norms[j] = column_norm(j, k + 1);
                } else {
                    partial_norms[j] = p * std::sqrt(q);
                }
            }
        }
    }

    for (int i = 0; i < kN; ++i)
        permutation[i] = i;
    // Replays the swaps in order, so permutation[i] is the original column now at position i.
    for (int k = 0; k < kN; ++k)
        std::swap(permutation[k], permutation[swaps[k]]);
}

void PivotedQR6::solve(const double* rhs, std::size_t rhs_size, double* out) const
{
    if (rhs_size != kN)
        throw std::invalid_argument("PivotedQR6::solve needs exactly six values");
    // A rank-0 matrix has a solution of all zeros.
    if (rank == 0) {
        std::fill(out, out + kN, 0.0);
        return;
    }
    std::vector<double> c(rhs, rhs + kN);
    // Forms Q^T rhs using only the first rank reflectors.
    for (int i = 0; i < rank; ++i) {
        const double tau = reflector_scales[i];
        double t = c[i];
        for (int m = i + 1; m < kN; ++m)
            t += at(m, i) * c[m];
        c[i] -= tau * t;
        for (int m = i + 1; m < kN; ++m)
            c[m] -= tau * at(m, i) * t;
    }
    for (int i = int(rank) - 1; i >= 0; --i) {
        // A zero entry contributes nothing to the earlier rows, so the division and the update are
        // skipped.
        if (c[i] == 0)
            continue;
        c[i] /= at(i, i);
        for (int k = 0; k < i; ++k)
            c[k] -= at(k, i) * c[i];
    }
    // Unknowns beyond the rank are set to zero.
    for (int i = 0; i < kN; ++i)
        out[permutation[i]] = i < rank ? c[i] : 0.0;
}

} // namespace veloxcore
