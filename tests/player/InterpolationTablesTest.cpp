/*
 * Pins chosen rows of the two interpolation tables to exact weights, then checks that the weights
 * of each row add up to nearly the same total. The exact rows catch a changed formula or rounding,
 * and the sums cover the rows not listed.
 */
#include <gtest/gtest.h>

#include <array>

#include "player/InterpolationTables.h"

namespace {

// Copies a row into an array, so that EXPECT_EQ compares and prints it whole. The row must hold at
// least N values.
template <int N>
std::array<int32_t, N> RowOf(const int32_t* row) {
  std::array<int32_t, N> r{};
  for (int i = 0; i < N; ++i) r[i] = row[i];
  return r;
}

}  // namespace

TEST(InterpolationTablesTest, SplineRows) {
  TVexoXMCubicSpline spline;
  using Row = std::array<int32_t, 4>;
  // Rows 256 and 768 mirror each other, and row 512 is its own mirror.
  const std::pair<int, Row> cases[] = {
      {0, {0, 16384, 0, 0}},
      {1, {-8, 16384, 8, 0}},
      {256, {-1152, 14208, 3712, -384}},
      {512, {-1024, 9216, 9216, -1024}},
      {768, {-384, 3712, 14208, -1152}},
      {1023, {0, 8, 16384, -8}},
  };
  for (const auto& [p, expected] : cases) EXPECT_EQ(RowOf<4>(spline.Row(p)), expected) << "row " << p;
  for (int p = 0; p < TVexoXMCubicSpline::Rows; ++p) {
    const int32_t* r = spline.Row(p);
    const int32_t sum = r[0] + r[1] + r[2] + r[3];
    // Full weight is 16384, as in row 256: -1152 + 14208 + 3712 - 384. Rounding may move a sum by
    // one.
    EXPECT_TRUE(sum >= 16383 && sum <= 16385) << "row " << p << " sums to " << sum;
  }
}

TEST(InterpolationTablesTest, WindowedFirRows) {
  TVexoXMWindowedFIR fir;
  using Row = std::array<int32_t, 8>;
  const std::pair<int, Row> cases[] = {
      {0, {-44, 718, -3858, 19578, 19578, -3858, 718, -44}},
      {1, {-44, 718, -3856, 19567, 19589, -3859, 718, -44}},
      {1024, {-7, 299, -1870, 8520, 29038, -3937, 815, -79}},
      {2048, {0, 0, 0, 0, 32768, 0, 0, 0}},
      {3072, {6, -79, 815, -3937, 29038, 8520, -1870, 299}},
      {4095, {34, -44, 718, -3859, 19589, 19567, -3856, 718}},
  };
  for (const auto& [p, expected] : cases) EXPECT_EQ(RowOf<8>(fir.Row(p)), expected) << "row " << p;
  for (int p = 0; p < TVexoXMWindowedFIR::Rows; ++p) {
    int32_t sum = 0;
    for (int j = 0; j < 8; ++j) sum += fir.Row(p)[j];
    // Row 2048 sums to exactly 32768, while row 0 gives 2 * (-44 + 718 - 3858 + 19578) = 32788,
    // hence the wider upper bound.
    EXPECT_TRUE(sum >= 32766 && sum <= 32867) << "row " << p << " sums to " << sum;
  }
}
