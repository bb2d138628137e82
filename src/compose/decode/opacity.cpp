#include "compose/decode/opacity.hpp"

#include <cstdint>
#include <cstring>
#include <utility>

namespace miaoyu::compose {

// The pixels ANDed together keep a full alpha byte: one pass without a
// branch per pixel, two pixels a step.
bool every_pixel_opaque(const Raster& pixels) {
  const Pixel* p = pixels.data();
  const std::size_t count = pixels.pixel_count();
  std::uint64_t all = ~std::uint64_t{0};
  std::size_t i = 0;
  for (; i + 2 <= count; i += 2) {
    std::uint64_t two;
    std::memcpy(&two, p + i, sizeof two);
    all &= two;
  }
  if (i < count) all &= 0xFFFFFFFF00000000u | p[i];
  constexpr std::uint64_t kAlphas = 0xFF000000FF000000u;
  return (all & kAlphas) == kAlphas;
}

DecodedPixels with_opacity_found(Raster pixels) {
  const bool opaque = every_pixel_opaque(pixels);
  return DecodedPixels{std::move(pixels), opaque};
}

}  // namespace miaoyu::compose
