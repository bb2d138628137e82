#include "compose/rounded_division.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace miaoyu::compose {
namespace {

// Integer division rounded to the nearest, halves to even.
std::uint64_t exact(std::uint64_t n, std::uint64_t d) {
  const std::uint64_t q = n / d;
  const std::uint64_t r = n % d;
  return q + (2 * r > d || (2 * r == d && q % 2 == 1) ? 1 : 0);
}

TEST(RoundedDivisionTest, RoundsToTheNearestAndHalvesToEven) {
  struct Case {
    std::uint64_t n, d, quotient;
  };
  constexpr std::uint64_t kBig = (std::uint64_t{1} << 40) + 2;  // even: its halves are whole
  constexpr std::uint64_t kMost = (std::uint64_t{1} << 52) - 1;
  const Case cases[] = {
      {0, 7, 0},
      {5, 2, 2},  // 2.5
      {7, 2, 4},  // 3.5
      {3, 6, 0},  // 0.5
      {9, 6, 2},  // 1.5
      {255 * kBig, kBig, 255},
      {254 * kBig + kBig / 2, kBig, 254},  // 254.5
      {254 * kBig + kBig / 2 + 1, kBig, 255},
      {253 * kBig + kBig / 2, kBig, 254},  // 253.5
      {253 * kBig + kBig / 2 - 1, kBig, 253},
      {kMost, (std::uint64_t{1} << 44) - 1, 256},
      {kMost, kMost, 1},
      {kMost, 2, std::uint64_t{1} << 51},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(exact(c.n, c.d), c.quotient) << c.n << " / " << c.d;
    EXPECT_EQ(RoundedDivision(c.d)(c.n), c.quotient) << c.n << " / " << c.d;
  }
}

// Quotients near a half, where a division that is off by the least amount
// rounds the wrong way, over divisors of every size up to 2^44.
TEST(RoundedDivisionTest, AgreesWithIntegerDivisionNextToEveryHalf) {
  std::mt19937_64 random(2026);
  for (int shift = 1; shift <= 44; ++shift) {
    for (int i = 0; i < 200; ++i) {
      const std::uint64_t d = (std::uint64_t{1} << (shift - 1)) + random() % (std::uint64_t{1} << (shift - 1));
      const RoundedDivision divide(d);
      const std::uint64_t limit = ((std::uint64_t{1} << 52) - 1) / d;
      const std::uint64_t whole = random() % std::min<std::uint64_t>(limit, 256 * 255);
      const std::uint64_t half_below = whole * d + (d - 1) / 2;
      for (std::uint64_t n = half_below; n <= half_below + 2; ++n) {
        if (n >> 52 != 0) continue;
        ASSERT_EQ(divide(n), exact(n, d)) << n << " / " << d;
      }
    }
  }
}

}  // namespace
}  // namespace miaoyu::compose
