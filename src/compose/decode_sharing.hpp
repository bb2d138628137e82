// One decode of a template picture serves Load picture and both boards.
// Choosing a template hands the same bytes to all three; a board that is
// given bytes equal to those of a live Load picture handle takes that
// handle's decode instead of decoding them again.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "compose/picture_layout.hpp"

namespace miaoyu::compose {

// Never changed once made, so boards can share it.
struct DecodedPicture {
  std::optional<BackgroundPicture> picture;  // nullopt: the bytes do not decode
};
using SharedDecode = std::shared_ptr<const DecodedPicture>;

// Bytes and their decode, findable by decode_shared() while someone holds it.
struct OfferedDecode {
  std::string bytes;
  SharedDecode decode;
};

// Decodes the bytes and offers the result, replacing any earlier offer.
std::shared_ptr<const OfferedDecode> decode_and_offer(std::string bytes);

// The decode of exactly these bytes: the offered one when it is still held
// and its bytes are equal byte for byte, otherwise a fresh decode.
SharedDecode decode_shared(std::string_view bytes);

}  // namespace miaoyu::compose
