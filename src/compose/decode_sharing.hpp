// One decode of a template picture serves Load picture and both boards.
// Choosing a template hands the same bytes to all three; a board that is
// given bytes equal to those of a live Load picture handle takes that
// handle's decode instead of decoding them again.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "compose/picture_layout.hpp"

namespace miaoyu::compose {

// Never changed once made, so boards can share it.
struct DecodedPicture {
  std::optional<BackgroundPicture> picture;  // nullopt: the bytes do not decode
  // The bytes a picture read in place reads its rows from; null otherwise.
  std::shared_ptr<const std::string> in_place_bytes;
};
using SharedDecode = std::shared_ptr<const DecodedPicture>;
using SharedBytes = std::shared_ptr<const std::string>;

// Bytes and their decode, findable by decode_shared() while someone holds it.
struct OfferedDecode {
  SharedBytes bytes;
  SharedDecode decode;
};

// Decodes the bytes and offers the result, replacing any earlier offer.
std::shared_ptr<const OfferedDecode> decode_and_offer(std::string bytes);

// The decode of exactly these bytes: the offered one when it is still held
// and its bytes are equal byte for byte, otherwise a fresh decode. An
// uncompressed 24-bit BMP is not decoded at all: its rows are read in place,
// and the decode keeps the bytes alive for that.
SharedDecode decode_shared(const SharedBytes& bytes);

}  // namespace miaoyu::compose
