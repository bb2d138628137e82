#include "compose/decode_sharing.hpp"

#include <algorithm>
#include <mutex>

#include "compose/decode/picture_decoder.hpp"

namespace miaoyu::compose {
namespace {

SharedDecode decode(std::string_view bytes) {
  auto result = std::make_shared<DecodedPicture>();
  if (auto raster = decode_picture(bytes)) {
    const Pixel* p = raster->data();
    const bool opaque = std::all_of(p, p + raster->pixel_count(), [](Pixel px) { return px >> 24 == 0xFF; });
    result->picture = BackgroundPicture{std::move(*raster), opaque};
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
  offered->decode = decode(bytes);
  offered->bytes = std::move(bytes);
  const std::lock_guard lock(offer().mutex);
  offer().current = offered;
  return offered;
}

SharedDecode decode_shared(std::string_view bytes) {
  {
    const std::lock_guard lock(offer().mutex);
    if (const auto offered = offer().current.lock(); offered && offered->bytes == bytes) return offered->decode;
  }
  return decode(bytes);
}

}  // namespace miaoyu::compose
