// How a board lays its background picture out over its drawing area.
#pragma once

#include <memory>

#include "compose/raster/raster.hpp"

namespace miaoyu::compose {

enum class PictureLayout {
  kTile,          // from the top-left at natural size, repeated (the work board)
  kCentreShrink,  // centred, scaled down to fit by the smaller ratio, never up (the preview board)
};

struct BackgroundPicture;

// The rows a capture did not change, shared with the picture they came from.
struct RowsBelow {
  std::shared_ptr<const BackgroundPicture> picture;  // opaque, at least width x height
  int first_own = 0;                                 // the capture's own rows start here
  int width = 0;
  int height = 0;
};

// A picture's pixels, never changed once made, so boards share them.
struct BackgroundPicture {
  // The whole picture; or, with `below`, only its rows first_own to
  // first_own + pixels.height() - 1.
  Raster pixels;
  bool opaque = true;  // no pixel with alpha below 255: plain copies suffice
  // A capture of a board drawn on over an opaque picture at least the
  // capture's size keeps only a run of rows drawn on; every other row is the
  // start of that row of the picture below, which it shares: the picture
  // itself, or the capture's runs before this one.
  std::shared_ptr<const RowsBelow> below = nullptr;

  int width() const { return below ? below->width : pixels.width(); }
  int height() const { return below ? below->height : pixels.height(); }
  bool empty() const { return width() == 0 || height() == 0; }
  const Pixel* row(int y) const {
    if (!below) return pixels.row(y);
    const int own = y - below->first_own;
    return own >= 0 && own < pixels.height() ? pixels.row(own) : below->picture->row(y);
  }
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

// Paints the whole target, of any size, the way a board of that drawing area
// shows it: the background colour, then the picture (if any) laid out over
// it, translucent pixels blended. A shrunk picture's pixels average the
// source area each one covers, every source pixel weighted by the part of it
// inside, halves rounded to even.
void paint_background(Raster& target, Colour background, const BackgroundPicture* picture, PictureLayout layout);

// Only the given rows of what paint_background paints with kTile, whose rows
// do not depend on the target's height; rows beyond the target are left out.
void paint_tiled_rows(Raster& target, RowSpan rows, Colour background, const BackgroundPicture* picture);

}  // namespace miaoyu::compose
