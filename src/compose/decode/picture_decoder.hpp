// Decoding of picture bytes. The format is taken from the first bytes, never
// from a file name, so a PNG named .jpg decodes as PNG.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "compose/raster/raster.hpp"

namespace miaoyu::compose {

enum class PictureFormat { Unknown, Bmp, Jpeg, Png, Gif, Icon, Cursor, Pcx, Webp };

PictureFormat sniff_picture_format(std::string_view bytes);

// How many of a file's first bytes starts_like_picture needs to decide.
inline constexpr std::size_t kSniffBytes = 128;

// Whether a file beginning with these bytes (its first kSniffBytes, or all
// of a shorter file) may hold a picture in a known format, so that a file
// that is none is turned down before it is read whole.
bool starts_like_picture(std::string_view first_bytes);

// Whether the bytes are in a format that holds no alpha, so that whatever
// decode_picture makes of them is opaque: JPEG. (BMPs of 24-bit pixels, what
// captures are, need no such answer: their rows are read in place.)
bool decodes_opaque(std::string_view bytes);

// The whole picture as straight (not premultiplied) BGRA pixels; nullopt for
// bytes that are not one complete picture in a known format: truncated,
// corrupt, zero-sized, or larger than kMaxPixels. Never throws, never prints.
std::optional<Raster> decode_picture(std::string_view bytes);

// The rows of an uncompressed 24-bit BMP where the bytes hold them: picture
// row y is the blue, green, red bytes at row(y), which decode_picture turns
// into the pixels decode_bgr_row makes of them.
struct BgrRows {
  int width = 0;
  int height = 0;
  const std::uint8_t* first = nullptr;  // picture row 0
  std::ptrdiff_t step = 0;              // to the next picture row; negative for bottom-up storage

  const std::uint8_t* row(int y) const { return first + static_cast<std::ptrdiff_t>(y) * step; }
};

// Where the rows are, for bytes that decode_picture decodes as an
// uncompressed BMP of 24-bit pixels; nullopt for any other bytes. The rows
// stay valid as long as the bytes do.
std::optional<BgrRows> bgr_rows_in_place(std::string_view bytes);

// One row of blue, green, red bytes as the opaque pixels decode_picture gives.
void decode_bgr_row(const std::uint8_t* in, Pixel* out, int width);

}  // namespace miaoyu::compose
