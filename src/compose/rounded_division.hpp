#pragma once

#include <cstdint>

namespace miaoyu::compose {

// Division by one divisor many times over, rounded to the nearest whole
// number, halves to even: every average of a picture is divided by the same
// number. Dividend n and divisor d are below 2^52, so both are exact as
// doubles, and their double quotient lies within n / d * 2^-53 of the true
// one: closer than 1 / (2d), the least distance from a quotient that is not a
// half to the nearest half, while a half itself comes out exact. So the
// double quotient rounds as the true one does; adding and taking away 2^52
// rounds it to a whole number, halves to even (the default rounding mode).
// A double division costs a fraction of a 64-bit integer one and needs no
// fix-up of a remainder. The averages' dividends stay below 2^47 (255 * 255
// times the largest picture's pixels).
class RoundedDivision {
 public:
  explicit RoundedDivision(std::uint64_t divisor)
      : divisor_(divisor), as_double_(static_cast<double>(static_cast<std::int64_t>(divisor))) {}

  std::uint64_t operator()(std::uint64_t n) const {
    constexpr double kTwoTo52 = 0x1p52;
    // Through signed integers, which convert to and from doubles in one
    // instruction each; unsigned 64-bit ones take a branch.
    const double quotient = static_cast<double>(static_cast<std::int64_t>(n)) / as_double_;
    return static_cast<std::uint64_t>(static_cast<std::int64_t>((quotient + kTwoTo52) - kTwoTo52));
  }
  std::uint64_t divisor() const { return divisor_; }

 private:
  std::uint64_t divisor_;
  double as_double_;
};

}  // namespace miaoyu::compose
