#include "compose/decode_sharing.hpp"

#include <cstdint>
#include <cstring>
#include <mutex>

#include "compose/decode/picture_decoder.hpp"

namespace miaoyu::compose {
namespace {

// Every alpha 255: the pixels ANDed together keep a full alpha byte. One
// pass without a branch per pixel, two pixels a step.
bool all_opaque(const Raster& raster) {
  const Pixel* p = raster.data();
  const std::size_t count = raster.pixel_count();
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

SharedDecode decode(const SharedBytes& bytes) {
  auto result = std::make_shared<DecodedPicture>();
  if (auto rows = bgr_rows_in_place(*bytes)) {
    result->picture = BackgroundPicture{Raster(), true, *rows};
    result->in_place_bytes = bytes;
  } else if (auto decoded = decode_picture(*bytes)) {
    const bool opaque = decodes_opaque(*bytes) || all_opaque(decoded->pixels);
    result->picture = BackgroundPicture{std::move(decoded->pixels), opaque, std::nullopt};
  }
  return result;
}

// The one offer: weak, so the bytes and pixels go as soon as the last
// holder lets go of them.
struct Offer {
  std::mutex mutex;
  std::weak_ptr<const OfferedDecode> current;
};

Offer& offer() {
  static Offer instance;
  return instance;
}

}  // namespace

std::shared_ptr<const OfferedDecode> decode_and_offer(std::string bytes) {
  auto offered = std::make_shared<OfferedDecode>();
  offered->bytes = std::make_shared<const std::string>(std::move(bytes));
  offered->decode = decode(offered->bytes);
  const std::lock_guard lock(offer().mutex);
  offer().current = offered;
  return offered;
}

SharedDecode decode_shared(const SharedBytes& bytes) {
  {
    const std::lock_guard lock(offer().mutex);
    if (const auto offered = offer().current.lock(); offered && *offered->bytes == *bytes) return offered->decode;
  }
  return decode(bytes);
}

}  // namespace miaoyu::compose
