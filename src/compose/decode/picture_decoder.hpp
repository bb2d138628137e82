// Decoding of picture bytes. The format is taken from the first bytes, never
// from a file name, so a PNG named .jpg decodes as PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "compose/raster/raster.hpp"

namespace miaoyu::compose {

// A decoded picture as straight (not premultiplied) BGRA pixels.
struct DecodedPixels {
  Raster pixels;
  bool opaque = true;  // no pixel with alpha below 255
};

// The whole picture; nullopt for bytes that are not one complete picture in
// a known format: truncated, corrupt, zero-sized, or larger than kMaxPixels,
// and for a picture that does not fit in memory. Never throws, never prints.
std::optional<DecodedPixels> decode_picture(std::string_view bytes);

// How many first bytes of a file the sniffs need at most: an icon's
// directory header and its first entry.
inline constexpr std::size_t kSniffBytes = 22;

// Whether the first bytes of a file (its first kSniffBytes, or all of a
// shorter file) begin a picture in a known format. decode_picture may still
// fail later, but never decodes a file whose first bytes this turns down.
bool starts_like_picture(std::string_view first_bytes);

}  // namespace miaoyu::compose
