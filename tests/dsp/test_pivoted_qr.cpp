/*
 * Tests PivotedQR6, a column-pivoted QR of a fixed 6×6 matrix. factorised fills the entries
 * through at() and runs compute(); solved hands a right-hand side to solve(). The tests check the
 * rank, the swaps and permutation records, pivoting by column norm with ties left in order,
 * accuracy on a Vandermonde system, exact zeros for the free unknowns of a rank-deficient matrix,
 * the zero matrix, and a right-hand side of the wrong length.
 */
#include "dsp/pivoted_qr.h"

#include <gtest/gtest.h>

#include <cmath>

using veloxcore::PivotedQR6;

namespace {

// Takes a reference to a 6×6 array, so only that shape compiles.
PivotedQR6 factorised(const double (&rows)[6][6])
{
    PivotedQR6 qr;
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            qr.at(i, j) = rows[i][j];
    qr.compute();
    return qr;
}

std::array<double, 6> solved(const PivotedQR6& qr, std::array<double, 6> rhs)
{
    std::array<double, 6> out;
    // Prefilled with −1, so an entry that solve leaves unwritten shows as −1 rather than as a
    // lucky value.
    out.fill(-1);
    qr.solve(rhs.data(), rhs.size(), out.data());
    return out;
}

TEST(PivotedQR6, IdentityKeepsOrderAndReturnsTheRightHandSide)
{
    double m[6][6] = {};
    for (int i = 0; i < 6; ++i)
        m[i][i] = 1;
    const PivotedQR6 qr = factorised(m);
    EXPECT_EQ(qr.rank, 6);
    for (int k = 0; k < 6; ++k) {
        // For the identity every step keeps its own column, so both swaps and permutation read
        // 0..5.
        EXPECT_EQ(qr.swaps[k], k);
        EXPECT_EQ(qr.permutation[k], k);
    }
    const std::array<double, 6> b = {1, -2, 3, -4, 5, -6};
    const auto x = solved(qr, b);
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(x[i], b[i], 1e-12);
}

TEST(PivotedQR6, DiagonalIsPivotedToDescendingOrder)
{
    double m[6][6] = {};
    for (int i = 0; i < 6; ++i)
        m[i][i] = i + 1;
    const PivotedQR6 qr = factorised(m);
    EXPECT_EQ(qr.rank, 6);
    const std::array<std::int32_t, 6> descending = {5, 4, 3, 2, 1, 0};
    // The largest column norm goes first: column 5 with norm 6, then 4, and so on down to column 0
    // with norm 1.
    EXPECT_EQ(qr.permutation, descending);
    const auto x = solved(qr, {6, 5, 4, 3, 2, 1});
    for (int j = 0; j < 6; ++j)
        EXPECT_NEAR(x[j], (6.0 - j) / (j + 1), 1e-12);
}

TEST(PivotedQR6, EqualNormsKeepColumnZeroFirst)
{
    double m[6][6];
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            m[i][j] = (i + j) % 6 == 0 ? 1 : 0;
    EXPECT_EQ(factorised(m).swaps[0], 0);
}

TEST(PivotedQR6, VandermondeRecoversThePolynomial)
{
    const double coefficients[6] = {0.5, -1.25, 0.75, 0.02, -0.003, 0.0001};
    double m[6][6];
    std::array<double, 6> y{};
    for (int i = 0; i < 6; ++i) {
        // The nodes are −3, −1.3, 0.4, 2.1, 3.8 and 5.5. Row i is 1, x, …, x⁵, and y[i] is the
        // polynomial evaluated at x.
        const double x = 1.7 * i - 3;
        double p = 1;
        for (int j = 0; j < 6; ++j) {
            m[i][j] = p;
            y[i] += coefficients[j] * p;
            p *= x;
        }
    }
    // The tolerance is 1e-9 rather than 1e-12 because Vandermonde systems are poorly conditioned.
    const auto x = solved(factorised(m), y);
    for (int j = 0; j < 6; ++j)
        EXPECT_NEAR(x[j], coefficients[j], 1e-9);
}

TEST(PivotedQR6, RankDeficientColumnsGetExactZeros)
{
    // Columns 3..5 repeat columns 0..2: rank 3.
    double m[6][6];
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j)
            m[i][j] = std::pow(i + 1.0, j % 3);
    const PivotedQR6 qr = factorised(m);
    ASSERT_EQ(qr.rank, 3);
    const auto x = solved(qr, {1, 2, 3, 4, 5, 6});
    // Pivot positions 3..5 lie beyond the rank. The unknowns they map to through permutation must
    // be exactly 0, not merely small.
    for (int i = 3; i < 6; ++i)
        EXPECT_EQ(x[qr.permutation[i]], 0.0);
}

TEST(PivotedQR6, ZeroMatrixHasRankZeroAndSolvesToZeros)
{
    const double m[6][6] = {};
    const PivotedQR6 qr = factorised(m);
    EXPECT_EQ(qr.rank, 0);
    // With rank 0 every unknown is free. All six must come out 0 for a zero right-hand side and
    // for one the matrix cannot reach.
    for (const auto& rhs : {std::array<double, 6>{}, std::array<double, 6>{1, 2, 3, 4, 5, 6}}) {
        const auto x = solved(qr, rhs);
        for (double v : x)
            EXPECT_EQ(v, 0.0); // no NaN, no infinity
    }
}

TEST(PivotedQR6, SolveRefusesARightHandSideOfTheWrongLength)
{
    double m[6][6] = {};
    for (int i = 0; i < 6; ++i)
        m[i][i] = 1;
    const PivotedQR6 qr = factorised(m);
    double rhs[5] = {}, out[6];
    // A right-hand side of length 5 against six rows must raise std::invalid_argument.
    EXPECT_THROW(qr.solve(rhs, 5, out), std::invalid_argument);
}

} // namespace
