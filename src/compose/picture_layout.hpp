// How a board lays its background picture out over its drawing area.
#pragma once

#include <optional>

#include "compose/decode/picture_decoder.hpp"
#include "compose/raster/raster.hpp"

namespace miaoyu::compose {

enum class PictureLayout {
  kTile,          // from the top-left at natural size, repeated (the work board)
  kCentreShrink,  // centred, scaled down to fit by the smaller ratio, never up (the preview board)
};

struct BackgroundPicture {
  Raster pixels;       // empty when the rows are read in place
  bool opaque = true;  // no pixel with alpha below 255: plain copies suffice
  // An uncompressed 24-bit BMP is laid out straight from its bytes, which
  // whoever holds the picture keeps alive; its pixels are all opaque.
  std::optional<BgrRows> in_place = std::nullopt;

  int width() const { return in_place ? in_place->width : pixels.width(); }
  int height() const { return in_place ? in_place->height : pixels.height(); }
  bool empty() const { return width() == 0 || height() == 0; }
};

struct Placement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Where kCentreShrink puts a picture: scaled sizes truncated, offsets
// (area − size) / 2 truncated.
Placement centre_shrink_placement(int area_width, int area_height, int picture_width, int picture_height);

// Paints the whole target the way the board shows it: the background colour,
// then the picture (if any) laid out over it, translucent pixels blended.
// A shrunk picture's pixels average the source area each one covers, every
// source pixel weighted by the part of it inside, halves rounded to even.
void paint_background(Raster& target, Colour background, const BackgroundPicture* picture, PictureLayout layout);

// Only the given rows of what paint_background paints with kTile, whose rows
// do not depend on the target's height; rows beyond the target are left out.
void paint_tiled_rows(Raster& target, RowSpan rows, Colour background, const BackgroundPicture* picture);

}  // namespace miaoyu::compose
