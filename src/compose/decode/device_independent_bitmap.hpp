// Device-independent bitmaps, the program's own reader: the header, palette
// and pixels that a BMP file holds after its file header and an icon entry
// before its AND mask. 1, 4, 8, 16, 24 and 32 bits a pixel, RLE8 and RLE4,
// bit-field masks of any width, the OS/2 1.x core header (12 bytes),
// BITMAPINFOHEADER and its V2 to V5 successors, and the OS/2 2.x header (64
// bytes). Rows are bottom-up unless the height is negative.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "compose/raster/raster.hpp"

namespace miaoyu::compose {

enum class DibUse { kBitmapFile, kIconEntry };

struct DibLayout {
  std::int64_t width = 0;
  std::int64_t height = 0;  // of the colour image, positive
  bool top_down = false;
  int bit_count = 0;
  std::uint32_t compression = 0;
  bool core = false;  // OS/2 1.x: palette entries of 3 bytes
  std::uint64_t palette_offset = 0;
  std::uint64_t declared_colours = 0;    // palette entries the header declares
  std::array<std::uint32_t, 4> masks{};  // red, green, blue, alpha

  bool run_length() const;
  // The pixels carry alpha as stored; an alpha channel that is zero
  // everywhere is one the writer left empty.
  bool alpha_channel() const { return !run_length() && masks[3] != 0; }
  // Bytes from one stored row to the next.
  std::uint64_t stride() const;
};

// The header at the start of `dib`, checked: its size, depth and
// compression, and sides within kMaxPixels. An icon entry's stored height
// counts its colour image and its AND mask, and its pixels are never
// run-length coded.
std::optional<DibLayout> read_dib_layout(std::string_view dib, DibUse use);

// Where the pixels start, counted from the start of `dib`, once they are
// known to be whole, before anything is allocated: at `pixel_offset` when a
// file header gives it, else right after the palette. Run-length data is
// walked to its end for that.
std::optional<std::uint64_t> locate_dib_pixels(std::string_view dib, const DibLayout& layout,
                                               std::optional<std::uint64_t> pixel_offset);

// The pixels at `pixel_offset`, which locate_dib_pixels gave, top row first.
// The alpha channel is as stored; pixels that run-length escapes skip are
// clear.
std::optional<Raster> decode_dib_pixels(std::string_view dib, const DibLayout& layout, std::uint64_t pixel_offset);

// The picture row that stored row `stored` holds.
Pixel* dib_picture_row(Raster& pixels, const DibLayout& layout, std::int64_t stored);

// Whether any pixel has a nonzero alpha.
bool any_alpha(const Raster& pixels);

// One row of blue, green, red bytes as opaque pixels. Reads only the row's
// own bytes, as the last row may come without its padding.
void decode_bgr24_row(const std::uint8_t* in, Pixel* out, int width);

}  // namespace miaoyu::compose
